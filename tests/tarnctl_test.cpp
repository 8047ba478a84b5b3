#include "ArchiveFolder.h"
#include "Files.h"
#include "Processes.h"

#include "AttributeSupply.h"
#include "Console.h"
#include "DBConnectorSql.h"
#include "DicomFile.h"
#include "IMSemaphoreGlobal.h"
#include "ObjCacheMgr.h"
#include "ObjectAccessor.h"
#include "tarnctl.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <future>
#include <regex>

namespace fs = std::filesystem;
using namespace tarn;

/// When the process kills itself as something is renamed to "objectdb.meta".
enum class Killed
{
  never,
  before,
  behind
};
Killed killed = Killed::never;

extern "C"
{
  // The linker gives these names (--wrap) to the real one and to the one that is called.
  int __real_rename(const char* from, const char* to); // NOLINT(bugprone-reserved-identifier)
  int __wrap_rename(const char* from, const char* to)  // NOLINT(bugprone-reserved-identifier)
  {
    const Killed when = std::strstr(to, "/objectdb.meta") ? killed : Killed::never;
    if (when == Killed::before)
      std::raise(SIGKILL);
    const int result = __real_rename(from, to);
    if (when == Killed::behind)
      std::raise(SIGKILL);
    return result;
  }
}

namespace
{

constexpr char kStudy[] = "1.2.3";
const std::string kHeading = "STUDYUID\tFNAME\tSOPCLASSUID\tSOPINSTUID\tSERIESUID\tIMGCOLUMNS\tIMGROWS\tIMGFRAMES\n";
const std::string kOneOfOne =
    "1.2.3: 1 object, 1 added, 0 changed\n1 study registered; files: 1 read, 0 skipped, 0 failed\n";

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

using Elements = std::vector<samples::TextElement>;

struct Result
{
  int status = 0;
  std::string out;
  std::string error;
};

/// An archive on an embedded database. In arguments and in what comes back, {} is its folder.
class Tarnctl : public testing::Test, protected ArchiveFolder
{
protected:
  Result run(const std::vector<std::string>& arguments) const
  {
    std::vector<std::string> texts{"tarnctl"};
    for (const std::string& argument : arguments)
      texts.push_back(replaced(argument, "{}", root));
    std::vector<char*> argv(texts.size() + 1);
    std::transform(texts.begin(), texts.end(), argv.begin(), [](std::string& text) { return text.data(); });
    dcmDataDict.wrlock().reloadDictionaries(OFFalse, OFFalse); // as in a process of its own
    dcmDataDict.wrunlock();
    std::ostringstream out;
    std::ostringstream error;
    const ConsoleScope scope(out, error);
    const int status = tools::runTarnctl(static_cast<int>(texts.size()), argv.data());
    return {status, replaced(out.str(), root, "{}"), replaced(error.str(), root, "{}")};
  }
  void expect(const std::vector<std::string>& arguments, int status, const std::string& out,
              const std::string& error = "") const
  {
    const Result result = run(arguments);
    EXPECT_EQ(status, result.status);
    EXPECT_EQ(out, result.out);
    EXPECT_EQ(error, result.error);
  }
  /// What the table says of the study, with "then" for the time.
  std::string state() const
  {
    const std::string table = run({"status", kStudy}).out;
    static const std::regex time("[0-9-]{10} [0-9:]{8}");
    static const std::regex gap("  +");
    const std::string start = "\n1.2.3  ";
    const std::string line = std::regex_replace(table.substr(table.find(start) + start.size()), time, "then");
    return std::regex_replace(line, gap, "|");
  }

  /// Writes a CT image of the study 1.2.3 below the folder, with `changes` of its elements.
  void put(const std::string& name, const std::string& uid, const Elements& changes = {}) const
  {
    dicom::supplyAll(dcmDataDict.wrlock()); // beyond what a run has asked for
    dcmDataDict.wrunlock();
    DcmDataset dataset;
    samples::putTexts(dataset, {{DCM_SOPClassUID, UID_CTImageStorage},
                                {DCM_SOPInstanceUID, uid},
                                {DCM_Modality, "CT"},
                                {DCM_StudyInstanceUID, kStudy},
                                {DCM_SeriesInstanceUID, "1.2.3.9"},
                                {DCM_Rows, "32"},
                                {DCM_Columns, "64"}});
    for (const samples::TextElement& change : changes)
      samples::putTexts(dataset, {change});
    samples::writeFile(root / name, samples::encodeFile(dataset, EXS_LittleEndianExplicit));
  }
  void init() const { expect({"init"}, 0, "The tables of the database are there.\n"); }
  std::string metaFile() const { return contents(root / "meta/1.2.3/objectdb.meta"); }
  /// Empty, or what the converter would say of the study.
  static std::string import()
  {
    const auto db = db::DBConnector::createConnector();
    try
    {
      return db::ObjCacheMgr(db.get()).touchObjCache(kStudy, true) ? "" : "false";
    }
    catch (const std::exception& failure)
    {
      return failure.what();
    }
  }

  const Environment database{{{"TARN_LOG", "none"}, {"TARN_DB_URL", "sqlite:" + folder / "archive.db"}}};
};

struct Refusal
{
  const char *name, *arguments;
  int status;
  std::string error;
  Environment::Variables environment = {};
};

const std::string kAdd = "add-study needs these environment variables: TARGETTBL, DEVSERVTBL";
const std::string kNoHandler = "REPOSITORY_META={}/meta: the repository handler cannot be loaded, the log says why";
const std::string kUnknown = "REPOSITORY_TEMPMETA=parked: repositories.conf does not name it";
const std::string kNoServer =
    "cannot open database mysql://me@127.0.0.1:1/x: cannot connect: Can't connect to server on "
    "'127.0.0.1' (115)";
const std::string kInMemory = "the database would be in memory and end with this command (set TARN_DB_URL)";
const Refusal kRefusals[] = {
    {"NoCommand", "", 2, "A command is required"},
    {"UnknownCommand", "x\033", 2, "The following argument was not expected: x\\x1B"},
    {"StudyLeadsOut", "remove-study ../in", 2, "STUDY: '../in' is no study UID"},
    {"UnknownStudyShown", "status 1.9", 1, "1.9: no such study"},
    {"VariablesMissing", "add-study {}/in", 1, kAdd, {{"TARGETTBL", ""}, {"DEVSERVTBL", std::nullopt}}},
    {"NoHandler", "add-study {}/in", 1, kNoHandler, {{"REPOSITORYHANDLER_HOME", "/nowhere"}}},
    {"UnknownRepository", "add-study {}/in", 1, kUnknown, {{"REPOSITORY_TEMPMETA", "parked"}}},
    {"InMemory", "init", 1, kInMemory, {{"TARN_DB_URL", std::nullopt}, {"XDG_STATE_HOME", "/dev/null"}}},
    {"PasswordStaysSecret", "status", 1, kNoServer, {{"TARN_DB_URL", "mysql://me:secret@127.0.0.1:1/x"}}},
};

TEST_F(Tarnctl, ARefusalIsOneLine)
{
  init();
  for (const auto& [name, arguments, status, error, variables] : kRefusals)
  {
    SCOPED_TRACE(name);
    const Environment changed(variables);
    std::istringstream words(arguments);
    expect({std::istream_iterator<std::string>(words), {}}, status, "",
           "tarnctl: " + error + (status == 2 ? " (see tarnctl --help)\n" : "\n"));
    EXPECT_TRUE(fs::is_empty(root / "meta"));
  }
}

struct Named
{
  const char *odd, *file;
  Elements changes;
  std::string name, objectClass, size; // size: columns, rows, frames
};

const std::string kCt = "1.2.840.10008.5.1.4.1.1.2", kColorState = "1.2.840.10008.5.1.4.1.1.11.2";
const std::string kPlain = "64\t32\t<<NULL>>", kNoSize = "<<NULL>>\t<<NULL>>\t<<NULL>>";
const Elements kStateElements{
    {DCM_SOPClassUID, UID_ColorSoftcopyPresentationStateStorage}, {DCM_Rows, ""}, {DCM_Columns, ""}};
const Named kNamed[] = {
    {"own name", "X9.1.2.3.4", {}, "X9.1.2.3.4", kCt, kPlain},
    {"that of another object",
     "X9.1.2.3.40",
     {{DCM_Modality, "MR "}, {DCM_NumberOfFrames, " 12"}},
     "MR.1.2.3.4",
     kCt,
     "64\t32\t12"},
    {"to be encoded", "C+%\t.1.2.3.4", {{DCM_NumberOfFrames, "9999999999"}}, "CT.1.2.3.4", kCt, kPlain},
    {"presentation state", "f", kStateElements, "PR.1.2.3.4", kColorState, kNoSize},
    {"nothing known", "f", {{DCM_SOPClassUID, "1.2"}, {DCM_Modality, "../X"}}, "OT.1.2.3.4", "1.2", kPlain},
};

TEST_F(Tarnctl, AnObjectIsOneRow)
{
  init();
  for (const Named& row : kNamed)
  {
    SCOPED_TRACE(row.odd);
    fs::remove_all(root / "in");
    put(std::string("in/") + row.file, "1.2.3.4", row.changes);
    expect({"add-study", "--replace", "{}/in"}, 0, kOneOfOne);
    EXPECT_EQ("1\n8\n" + kHeading + "1.2.3\t" + row.name + "\t" + row.objectClass + "\t1.2.3.4\t1.2.3.9\t" + row.size +
                  "\n",
              metaFile());
  }
}

/// What becomes of the file before it is read.
using Spoil = void (*)(const fs::path& file);
constexpr Spoil kCut = [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 3); };
constexpr Spoil kText = [](const fs::path& file) { std::ofstream(file) << "hello\n"; };
constexpr Spoil kFolder = [](const fs::path& file) { fs::remove(file), fs::create_symlink(".", file); };

struct Unusable
{
  std::string error; // behind the file's name
  Elements changes;
  Spoil spoil = [](const fs::path&) {};
};

const Unusable kUnusable[] = {
    {"StudyInstanceUID is no UID", {{DCM_StudyInstanceUID, "../../etc"}}},
    {"SOPInstanceUID: More than one value", {{DCM_SOPInstanceUID, "1.2\\1.3"}}},
    {"SeriesInstanceUID: Value is empty", {{DCM_SeriesInstanceUID, ""}}},
    {"skipped, a DICOMDIR", {{DCM_SOPClassUID, UID_MediaStorageDirectoryStorage}}},
    {"I/O suspension or premature end of stream", {}, kCut},
    {"skipped, no DICOM file", {}, kText},
    {"skipped, no regular file", {}, kFolder},
};

TEST_F(Tarnctl, WhatIsUnusableIsReportedAndOthersStand)
{
  init();
  for (const Unusable& row : kUnusable)
  {
    SCOPED_TRACE(row.error);
    fs::remove_all(root / "in");
    put("in/f", "1.2.3.4", row.changes);
    row.spoil(root / "in/f");
    const std::string error = "tarnctl: {}/in/f: " + row.error + "\n";
    const bool isSkipped = row.error.rfind("skipped, ", 0) == 0;
    const std::string counts = isSkipped ? "1 skipped, 0 failed\n" : "0 skipped, 1 failed\n";
    expect({"add-study", "{}/in"}, 1, "0 studies registered; files: 0 read, " + counts, error);
    expect({"status"}, 0, "STUDY  OBJECTS  ROWS  ENTRY  SINCE (UTC)  REFERENCES  META DIRECTORY\n");
    EXPECT_TRUE(fs::is_empty(root / "meta"));

    put("in/good", "1.2.3.5");
    expect({"add-study", "{}/in"}, isSkipped ? 0 : 1,
           "1.2.3: 1 object, 1 added, 0 changed\n1 study registered; files: 1 read, " + counts, error);
    expect({"remove-study", kStudy}, 0, "1.2.3: removed\n");
  }
}

TEST_F(Tarnctl, StudyComesChangesAndGoes)
{
  init();
  init();
  put("in/a", "1.2.3.4");
  expect({"add-study", "--meta-required", "{}/in/a", "{}/in"}, 0, kOneOfOne);
  EXPECT_EQ("1 (meta required)|0|none, next run imports|-|0|{}/meta/1.2.3\n", state());
  EXPECT_EQ("", import());
  EXPECT_EQ("1 (meta required)|1|valid|then|0|{}/meta/1.2.3\n", state());

  put("in/a", "1.2.3.4", {{DCM_Rows, "33"}});
  put("in/below/b", "1.2.3.5");
  expect({"add-study", "{}/in"}, 0,
         "1.2.3: 2 objects, 1 added, 1 changed\n1 study registered; files: 2 read, 0 skipped, 0 failed\n");
  EXPECT_EQ("2 (meta required)|0|none, next run imports|-|0|{}/meta/1.2.3\n", state());
  EXPECT_EQ("", import());
  db::ObjectRecord record;
  EXPECT_TRUE(db::DBConnector::createConnector()->objects().findObject(kStudy, "CT.1.2.3.4", record));
  EXPECT_EQ(33, record.rows);

  expect({"add-study", "--replace", "--no-meta-required", "{}/in/below"}, 0, kOneOfOne);
  fs::resize_file(root / "meta/1.2.3/objectdb.meta", 4);
  EXPECT_EQ("The Object Cache entry is in error status for 1.2.3", import());
  EXPECT_EQ("1|0|error|then|1|{}/meta/1.2.3\n", state());
  expect({"add-study", "{}/in"}, 1, "0 studies registered; files: 2 read, 0 skipped, 0 failed\n",
         "tarnctl: {}/meta/1.2.3/objectdb.meta: cannot be read, import code -9 (--replace writes it anew)\n");
  expect({"clear-error", kStudy}, 0, "1.2.3: the next run imports it\n");
  EXPECT_EQ("1|0|none, next run imports|-|0|{}/meta/1.2.3\n", state());

  std::ofstream(root / "meta/1.2.3/order") << "parked when the meta directory goes";
  expect({"remove-study", kStudy}, 0, "1.2.3: removed\n");
  EXPECT_TRUE(fs::is_empty(root / "meta") && fs::is_empty(root / "temp"));
  expect({"remove-study", kStudy}, 1, "", "tarnctl: 1.2.3: no such study\n");
}

TEST_F(Tarnctl, KeepsColumnsAndRowsOfAnotherWriter)
{
  init();
  fs::create_directory(root / "meta/1.2.3");
  const auto write = [&](const std::string& text) { std::ofstream(root / "meta/1.2.3/objectdb.meta") << text; };
  put("in/a", "1.2.3.4");
  write("0\n2\nFNAME\tNOTE\n");
  EXPECT_EQ("tarnctl: {}/meta/1.2.3/objectdb.meta: has no column STUDYUID (--replace writes it anew)\n",
            run({"add-study", "{}/in"}).error);
  write("0\n9\nNOTE\t" + kHeading + "a%20b\t1.2.3\tCT.1\t\t\t\t\t\t\n");
  EXPECT_EQ(0, run({"add-study", "{}/in"}).status);
  EXPECT_EQ("2\n9\nNOTE\t" + kHeading +
                "a%20b\t1.2.3\tCT.1\t\t\t\t\t\t\n"
                "<<NULL>>\t1.2.3\tCT.1.2.3.4\t1.2.840.10008.5.1.4.1.1.2\t1.2.3.4\t1.2.3.9\t64\t32\t<<NULL>>\n",
            metaFile());
}

TEST_F(Tarnctl, InterruptedRunLeavesNoWrongValidEntry)
{
  init();
  put("in/a", "1.2.3.4");
  const auto add = [&](Killed when)
  {
    killed = when;
    const int status = run({"add-study", "{}/in"}).status;
    killed = Killed::never;
    return status;
  };
  EXPECT_EQ(0, add(Killed::never));
  EXPECT_EQ("", import());
  put("in/b", "1.2.3.5");
  ASSERT_EQ(128 + SIGKILL, statusOf(inChild([&] { return add(Killed::before); })));
  EXPECT_EQ("", import());
  EXPECT_EQ("1|1|valid|then|0|{}/meta/1.2.3\n", state());

  ASSERT_EQ(128 + SIGKILL, statusOf(inChild([&] { return add(Killed::behind); })));
  EXPECT_EQ("The Object Cache entry is in error status for 1.2.3", import());
  EXPECT_EQ(0, add(Killed::never));
  EXPECT_EQ("", import());
  EXPECT_EQ("2|2|valid|then|0|{}/meta/1.2.3\n", state());
}

TEST_F(Tarnctl, WaitsForAnImport)
{
  init();
  put("in/a", "1.2.3.4");
  for (const std::string command : {"add-study", "clear-error", "remove-study"})
  {
    const auto db = db::DBConnector::createConnector();
    auto lock = std::make_unique<imutils::IMSemaphoreGlobal>("OBJCACHE_1.2.3", db.get());
    lock->lock_ms(1000, 10.0F, 1.5F, 1000.0F, 0.4F);
    const std::string operand = command == "add-study" ? "{}/in" : kStudy;
    auto changed = std::async(std::launch::async, [&] { return run({command, operand}).status; });
    EXPECT_EQ(std::future_status::timeout, changed.wait_for(std::chrono::milliseconds(200)));
    lock.reset();
    EXPECT_EQ(0, changed.get()) << command;
  }
}

} // namespace
