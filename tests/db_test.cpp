#include "ArchiveAdmin.h"
#include "DBConnectorSql.h"
#include "DBException.h"
#include "DeviceAccessor.h"
#include "IMException.h"
#include "IMSemaphoreGlobal.h"
#include "MariaDbServer.h"
#include "MetaAccessor.h"
#include "ObjCacheAccessor.h"
#include "ObjectAccessor.h"
#include "PSCache.h"
#include "QueryBindings.h"
#include "ReferenceAccessor.h"
#include "ScopedEnvironment.h"
#include "Transaction.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

namespace tarn::db
{
namespace
{

using namespace std::string_literals;
using imutils::IMSemaphoreGlobal;
using imutils::IMTimeoutException;

using Row = std::vector<std::optional<std::string>>;
constexpr std::nullopt_t kNull = std::nullopt;

MariaDbServer& server()
{
  static MariaDbServer instance;
  return instance;
}

class Folder
{
public:
  Folder() { mkdtemp(path.data()); }
  ~Folder() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }

private:
  std::string path = "/tmp/annomend-test-XXXXXX";
};

/// One statement made of a text that is known at run time only.
class RuntimeStatement : public PSCache
{
public:
  RuntimeStatement(DBConnectorSql& db, std::string statement, int params, int results)
    : PSCache(db), text(std::move(statement)), query([this] { return text; }, params, results)
  {
    registerQuery(query);
    init();
  }

  std::string text;
  PsQuery query;
};

/// Binds the way the import of a meta file does: text, with a length and a null indicator beside it.
void runWithTexts(DBConnectorSql& db, const std::string& sql, const std::vector<Row>& rows)
{
  const auto columns = rows.front().size();
  RuntimeStatement statement(db, sql, static_cast<int>(rows.size() * columns), 0);
  const auto bindings = statement.query.mkBindings();
  std::vector<unsigned long> lengths(rows.size() * columns);
  const bool yes = true;
  const bool no = false;
  for (std::size_t i = 0; i < lengths.size(); ++i)
  {
    const auto& value = rows[i / columns][i % columns];
    lengths[i] = value ? value->size() : 0;
    bindings->bindParam(static_cast<int>(i), MYSQL_TYPE_STRING, value ? value->data() : nullptr, lengths[i],
                        &lengths[i], value ? &no : &yes, SignedFlag::Signed);
  }
  statement.executeUpdate(statement.query, *bindings, true);
}

void insert(DBConnectorSql& db, const std::string& tableAndColumns, const std::vector<Row>& rows)
{
  std::string group = "(";
  for (std::size_t i = 0; i < rows.front().size(); ++i)
    group += i ? ",?" : "?";
  std::string sql = "INSERT INTO " + tableAndColumns + " VALUES ";
  for (std::size_t i = 0; i < rows.size(); ++i)
    sql += (i ? "," : "") + group + ")";
  runWithTexts(db, sql + " ON DUPLICATE KEY UPDATE FNAME=FNAME", rows);
}

std::vector<Row> fetchAll(DBConnectorSql& db, const std::string& sql, int columns)
{
  std::vector<Row> rows;
  RuntimeStatement statement(db, sql, 0, columns);
  const auto bindings = statement.query.mkBindings();
  statement.executeQuery(statement.query, *bindings, [&] { rows.push_back(bindings->row()); });
  return rows;
}

/// The text of the DBException that `action` throws.
template <class Action>
std::string refusal(Action action)
{
  try
  {
    action();
  }
  catch (const DBException& failure)
  {
    return failure.what();
  }
  return "no refusal";
}

/// Runs `action` in a process of its own, which it ends; the process. No embedded database may be open here.
template <class Action>
pid_t inChild(Action action)
{
  const pid_t child = fork();
  if (child == 0)
  {
    bool good = false;
    try
    {
      good = action();
    }
    catch (const std::exception& failure)
    {
      std::fprintf(stderr, "%s\n", failure.what());
    }
    _exit(good ? 0 : 1);
  }
  return child;
}

int statusOf(pid_t child)
{
  int status = -1;
  waitpid(child, &status, 0);
  return status;
}

constexpr char kAllColumns[] = "objects(STUDYUID,FNAME,SOPCLASSUID,SOPINSTUID,SERIESUID,IMGCOLUMNS,IMGROWS,IMGFRAMES)";

class Database : public testing::TestWithParam<const char*>
{
protected:
  void SetUp() override
  {
    url.emplace("TARN_DB_URL", isServer() ? server().createDatabase() : "sqlite:" + folder / "archive.db");
    db = DBConnectorSql::open(Missing::create);
    ArchiveAdmin(*db).createSchema();
  }

  static bool isServer() { return GetParam() == "mariadb"s; }
  std::string text(const std::string& sql) { return fetchAll(*db, sql, 1).at(0).at(0).value_or("<<NULL>>"); }
  void lock(IMSemaphoreGlobal& semaphore, int timeout) { semaphore.lock_ms(timeout, 1, 1.5, 20, 0.4F); }

  Folder folder;
  std::optional<ScopedEnvironment> url;
  std::unique_ptr<DBConnectorSql> db;
};

INSTANTIATE_TEST_SUITE_P(Backends, Database, testing::Values("sqlite", "mariadb"),
                         [](const auto& row) { return row.param; });

TEST_P(Database, KeepsKeysAndValuesAsBytes)
{
  // In byte order, which is the order of the list.
  const std::vector<std::string> names{"",  "A",    "a",        "a ",           "a\0b"s,   "aB",
                                       "b", "\x80", "\xC3\xA1", "\xE9 Latin-1", "\xFF\xFE"};
  std::vector<Row> rows;
  rows.reserve(names.size());
  for (const std::string& name : names)
    rows.push_back({"1.2", name, "class " + name, name, "", "512", "256", "3"});
  insert(*db, kAllColumns, rows);

  for (const std::string& name : names)
  {
    ObjectRecord record;
    ASSERT_TRUE(db->objects().findObject("1.2", name, record)) << name;
    EXPECT_EQ(record.sopClassUid, "class " + name);
    EXPECT_EQ(record.sopInstanceUid, name);
    EXPECT_EQ((std::vector{record.columns, record.rows, record.frames}), (std::vector{512, 256, 3}));
  }
  std::list<std::string> files;
  db->objCache().listObjCacheFiles("1.2", files);
  std::vector<std::string> sorted(names);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::vector<std::string>(files.begin(), files.end()), sorted);
}

TEST_P(Database, LooksUpMissingAndNull)
{
  insert(*db, kAllColumns, {{"1.2", "CT.1", kNull, kNull, kNull, kNull, "0", kNull}});
  ObjectRecord record{"a", "b", "c", 1, 2, 3};
  EXPECT_FALSE(db->objects().findObject("1.2", "CT.2", record));
  EXPECT_FALSE(db->objects().findObject("1.2 ", "CT.1", record));
  EXPECT_EQ(record.sopClassUid + record.sopInstanceUid + record.seriesInstanceUid, "abc");
  ASSERT_TRUE(db->objects().findObject("1.2", "CT.1", record));
  EXPECT_EQ(record.sopClassUid + record.sopInstanceUid + record.seriesInstanceUid, "");
  EXPECT_EQ((std::vector{record.columns, record.rows, record.frames}), (std::vector{0, 0, 0}));
  EXPECT_EQ(text("SELECT SOPCLASSUID FROM objects"), "<<NULL>>");
}

TEST_P(Database, RefusesWhatTheOtherRefuses)
{
  struct
  {
    const char* odd;
    const char* columns;
    Row values;
  } const cases[] = {
      {"text in a number", "STUDYUID,FNAME,IMGROWS", {"1", "f", "12abc"}},
      {"empty text in a number", "STUDYUID,FNAME,IMGROWS", {"1", "f", ""}},
      {"a fraction", "STUDYUID,FNAME,IMGCOLUMNS", {"1", "f", "12.5"}},
      {"more than 32 bits", "STUDYUID,FNAME,IMGFRAMES", {"1", "f", "2147483648"}},
      {"less than 32 bits", "STUDYUID,FNAME,IMGFRAMES", {"1", "f", "-2147483649"}},
      {"hexadecimal digits", "STUDYUID,FNAME,IMGROWS", {"1", "f", "0x10"}},
      {"no number", "STUDYUID,FNAME,IMGROWS", {"1", "f", "nan"}},
      {"a number and a NUL", "STUDYUID,FNAME,IMGROWS", {"1", "f", "12\0"s}},
      {"study of 65 bytes", "STUDYUID,FNAME", {std::string(65, '1'), "f"}},
      {"name of 256 bytes", "STUDYUID,FNAME", {"1", std::string(256, 'f')}},
      {"name of 255 bytes and a blank", "STUDYUID,FNAME", {"1", std::string(255, 'f') + " "}},
      {"name of 128 characters in 256 bytes", "STUDYUID,FNAME", {"1", std::string(255, '\xC3') + "\xA1"}},
      {"value of 65 bytes", "STUDYUID,FNAME,SERIESUID", {"1", "f", std::string(65, '1')}},
      {"value of 65 bytes, 64 of them behind a NUL", "STUDYUID,FNAME,SERIESUID", {"1", "f", std::string(65, '\0')}},
      {"NULL key", "STUDYUID,FNAME", {"1", kNull}},
      {"NULL study", "STUDYUID,FNAME", {kNull, "f"}},
      {"no key column", "STUDYUID,FNAME,SOPCLASSUID,STUDYUID", {"1", "f", "1", "2"}},
      {"no study column", "FNAME", {"f"}},
      {"a column twice", "STUDYUID,FNAME,FNAME", {"1", "f", "g"}},
      {"a column twice in other letters", "STUDYUID,FNAME,fname", {"1", "f", "g"}},
      {"an unknown column", "STUDYUID,FNAME,FOO", {"1", "f", "g"}},
      {"the row id", "STUDYUID,FNAME,rowid", {"1", "f", "1"}},
  };
  for (const auto& row : cases)
    EXPECT_THROW(insert(*db, "objects(" + std::string(row.columns) + ")", {row.values}), DBException) << row.odd;
  EXPECT_EQ(text("SELECT COUNT(*) FROM objects"), "0");

  const std::string longest(255, 'f');
  insert(*db, "objects(STUDYUID,FNAME)", {{std::string(64, '1'), longest}});
  EXPECT_EQ(text("SELECT FNAME FROM objects"), longest);
}

TEST_P(Database, TakesTheSameNumbers)
{
  const std::vector<std::pair<std::string, int>> numbers{{" 12", 12},
                                                         {"12 ", 12},
                                                         {"+5", 5},
                                                         {"1e1", 10},
                                                         {"12.0", 12},
                                                         {"-0", 0},
                                                         {"2147483647", 2147483647},
                                                         {"-2147483648", -2147483647 - 1}};
  for (const auto& [given, number] : numbers)
  {
    insert(*db, "objects(STUDYUID,FNAME,IMGROWS)", {{"1", given, given}});
    ObjectRecord record;
    ASSERT_TRUE(db->objects().findObject("1", given, record));
    EXPECT_EQ(record.rows, number) << given;
  }
}

TEST_P(Database, InsertsManyRowsAndLeavesExistingOnes)
{
  std::vector<Row> rows(300);
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i] = {"1.2", "CT." + std::to_string(i), "new", "1", "2", std::to_string(i), "2", "3"};
  insert(*db, kAllColumns, {{"1.2", "CT.7", "old", "1", "2", "1", "2", "3"}});
  insert(*db, kAllColumns, rows);
  EXPECT_EQ(text("SELECT COUNT(*) FROM objects"), "300");
  EXPECT_EQ(text("SELECT COUNT(*) FROM objects WHERE SOPCLASSUID='new'"), "299");
  EXPECT_EQ(text("SELECT SOPCLASSUID FROM objects WHERE FNAME='CT.7'"), "old");

  for (Row& row : rows)
    row[0] = "1.3";
  rows.back()[7] = "x";
  EXPECT_THROW(insert(*db, kAllColumns, rows), DBException);
  EXPECT_EQ(text("SELECT COUNT(*) FROM objects WHERE STUDYUID='1.3'"), "0") << "a part of a statement stands";
}

TEST_P(Database, BindsEveryType)
{
  const std::int8_t tiny = -1;
  const std::int16_t small = -2;
  const std::int32_t number = -3;
  const std::int64_t large = INT64_MIN;
  const std::uint64_t tooLarge = std::uint64_t{1} << 63U;
  const unsigned long three = 3;
  const bool yes = true;
  struct
  {
    const char* name;
    const void* buffer;
    const unsigned long* length;
    const bool* isNull;
    const char* result;
    enum_field_types type;
    SignedFlag sign = SignedFlag::Signed;
  } const cases[] = {
      {"tiny", &tiny, nullptr, nullptr, "-1", MYSQL_TYPE_TINY},
      {"unsigned tiny", &tiny, nullptr, nullptr, "255", MYSQL_TYPE_TINY, SignedFlag::Unsigned},
      {"small", &small, nullptr, nullptr, "-2", MYSQL_TYPE_SHORT},
      {"unsigned small", &small, nullptr, nullptr, "65534", MYSQL_TYPE_SHORT, SignedFlag::Unsigned},
      {"number", &number, nullptr, nullptr, "-3", MYSQL_TYPE_LONG},
      {"unsigned number", &number, nullptr, nullptr, "4294967293", MYSQL_TYPE_LONG, SignedFlag::Unsigned},
      {"large", &large, nullptr, nullptr, "-9223372036854775808", MYSQL_TYPE_LONGLONG},
      {"too large", &tooLarge, nullptr, nullptr, "the number 9223372036854775808 is too large to be bound",
       MYSQL_TYPE_LONGLONG, SignedFlag::Unsigned},
      {"text", "abcdef", nullptr, nullptr, "abcdef", MYSQL_TYPE_VAR_STRING},
      {"length beside", "abcdef", &three, nullptr, "abc", MYSQL_TYPE_BLOB},
      {"null beside", "abcdef", nullptr, &yes, "<<NULL>>", MYSQL_TYPE_STRING},
      {"null", nullptr, nullptr, nullptr, "<<NULL>>", MYSQL_TYPE_NULL},
      {"time", "x", nullptr, nullptr, "values of the type code 12 cannot be bound", MYSQL_TYPE_DATETIME},
  };
  for (const auto& row : cases)
  {
    RuntimeStatement statement(*db, "SELECT ?", 1, 1);
    const auto bindings = statement.query.mkBindings();
    std::string result;
    const std::string refused = refusal(
        [&]
        {
          bindings->bindParam(0, row.type, row.buffer, 6, row.length, row.isNull, row.sign);
          ASSERT_TRUE(statement.fetchRow(statement.query, *bindings));
          result = bindings->isNull(0) ? "<<NULL>>" : bindings->text(0);
        });
    EXPECT_EQ(result.empty() ? refused : result, row.result) << row.name;
  }
}

TEST_P(Database, RefusesMisuseOfStatements)
{
  RuntimeStatement two(*db, "SELECT ?,?", 2, 2);
  RuntimeStatement wrongParams(*db, "SELECT ?", 2, 1);
  RuntimeStatement wrongResults(*db, "SELECT 1", 0, 2);
  RuntimeStatement many(*db, "SELECT 1", 65536, 1);
  QueryBindings one(1, 2);
  const auto run = [](RuntimeStatement& statement, QueryBindings& bindings)
  { return refusal([&] { statement.executeUpdate(statement.query, bindings, true); }); };
  const std::string value = "x";
  EXPECT_EQ(run(two, *two.query.mkBindings()), "parameter 0 is not bound");
  one.bindText(0, value);
  EXPECT_EQ(run(two, one), "a statement has 2 parameters, not 1");
  EXPECT_EQ(run(wrongParams, one), "no refusal");
  EXPECT_EQ(run(wrongResults, *wrongResults.query.mkBindings()), "a statement has 1 result columns, not 2");
  EXPECT_EQ(run(many, one), "a statement has more than 65535 parameters");
  EXPECT_EQ(refusal([&] { one.bindText(1, value); }), "there is no parameter 1");
  EXPECT_EQ(refusal([&] { one.text(-1); }), "there is no result column -1");
  EXPECT_EQ(refusal([&] { two.executeUpdate(wrongResults.query, one, true); }),
            "a statement was run that is not registered");
  EXPECT_EQ(refusal([&] { two.executeUpdate(two.query, one, false); }),
            "a change that is part of a transaction was made outside of one");
}

TEST_P(Database, FetchesLongValuesBetweenShortOnes)
{
  const std::vector<Row> expected{{"a", "1"}, {std::string(320, 'b'), "2"}, {"c", "3"}, {std::string(300, 'd'), "4"}};
  for (const Row& row : expected)
    db->references().addReference(*row[0], "STUDYDIR", *row[1]);
  EXPECT_EQ(fetchAll(*db, "SELECT REFKEY,NAME FROM object_references ORDER BY NAME", 2), expected);
}

TEST_P(Database, FollowsTheStatesOfAnEntry)
{
  ObjCacheEntry entry{7, true};
  EXPECT_FALSE(db->objCache().getObjCacheEntry("1.2", 5, entry));
  EXPECT_EQ(entry.status, 7);
  EXPECT_FALSE(db->objCache().isObjCacheValid("1.2"));
  struct
  {
    int status;
    bool error, valid;
  } const steps[] = {{2, true, false}, {0, false, true}, {1, false, false}, {3, false, false}, {2, true, false}};
  for (const auto& step : steps)
  {
    db->objCache().setObjCacheStatus("1.2", step.status);
    ASSERT_TRUE(db->objCache().getObjCacheEntry("1.2", 5, entry));
    EXPECT_EQ(entry.status, step.status);
    EXPECT_EQ(entry.error, step.error);
    EXPECT_EQ(db->objCache().isObjCacheValid("1.2"), step.valid);
  }
  runWithTexts(*db, "UPDATE object_cache SET STATUS=? WHERE STUDYUID=?", {{"0", "1.2"}});
  EXPECT_FALSE(db->objCache().isObjCacheValid("1.2")) << "status 0 with the flag";
  EXPECT_EQ(text("SELECT COUNT(*) FROM object_cache"), "1");
}

TEST_P(Database, AddsReferencesOnce)
{
  ReferenceAccessor& references = db->references();
  for (int i = 0; i < 2; ++i)
    references.addReference("1.2", "STUDYDIR", "ocerror");
  references.addReference("1.2/CT.1", "OBJECTFILE", "ocerror");
  EXPECT_EQ(text("SELECT COUNT(*) FROM object_references"), "2");
  EXPECT_TRUE(references.hasReference("1.2", "STUDYDIR", "ocerror"));
  EXPECT_FALSE(references.hasReference("1.2", "OBJECTFILE", "ocerror"));
  EXPECT_FALSE(references.hasReference("1.2", "STUDYDIR", "OCERROR"));
  EXPECT_FALSE(references.hasReference("1.2/CT.1", "STUDYDIR", "ocerror"));
  EXPECT_THROW(references.addReference(std::string(321, 'x'), "STUDYDIR", "ocerror"), DBException);
}

TEST_P(Database, AdministersOneStudyAndLeavesItsNeighbours)
{
  ArchiveAdmin admin(*db);
  const std::vector<std::string> studies{"1.2", "1.20", "1.2.3", "1.1"};
  for (const std::string& study : studies)
  {
    admin.putStudy(study, 5, true);
    insert(*db, "objects(STUDYUID,FNAME)", {{study, "CT.1"}, {study, "CT.2"}});
    db->objCache().setObjCacheStatus(study, kObjCacheError);
    db->references().addReference(study, "STUDYDIR", "ocerror");
    db->references().addReference(study, "STUDYDIR", "keep");
    db->references().addReference(study + "/CT.1", "OBJECTFILE", "ocerror");
  }
  const auto shown = [&](const std::string& study)
  {
    const StudyState state = admin.studyState(study);
    return (state.row ? std::to_string(state.row->objectCount) + (state.row->metaRequired ? " required" : "")
                      : "none") +
           (state.entry ? " entry " + std::to_string(state.entry->status) : "") + " rows " +
           std::to_string(state.objectRows) + " references " + std::to_string(state.references);
  };
  EXPECT_EQ(shown("1.2"), "5 required entry 2 rows 2 references 3");
  EXPECT_EQ(admin.studyState("1.2").entryUpdated.size(), "2024-01-31 23:59:59"s.size());
  admin.clearError("1.2");
  EXPECT_EQ(shown("1.2"), "5 required rows 2 references 1");
  admin.registerStudy("1.20", 7, false);
  EXPECT_EQ(shown("1.20"), "7 rows 0 references 1");
  EXPECT_FALSE(db->meta().isMetaRequired("1.20"));
  admin.removeStudy("1.2");
  EXPECT_EQ(shown("1.2"), "none rows 0 references 0");
  for (const char* neighbour : {"1.2.3", "1.1"})
    EXPECT_EQ(shown(neighbour), "5 required entry 2 rows 2 references 3");
  db->objCache().setObjCacheStatus("0.1", 0);
  EXPECT_EQ(admin.listStudies(), (std::list<std::string>{"0.1", "1.1", "1.2.3", "1.20"}));

  int count = -1;
  EXPECT_FALSE(db->meta().isMetaRequired("1.2"));
  EXPECT_FALSE(db->meta().getStudyObjectCount("1.2", count));
  EXPECT_EQ(count, -1);
  EXPECT_TRUE(db->meta().isMetaRequired("1.1"));
  EXPECT_TRUE(db->meta().getStudyObjectCount("1.1", count));
  EXPECT_EQ(count, 5);
  EXPECT_THROW(admin.putStudy("1.1", -1, true), DBException);
  ArchiveAdmin(*db).createSchema();
  EXPECT_EQ(shown("1.1"), "5 required entry 2 rows 2 references 3") << "making the schema again changed something";
}

TEST_P(Database, RollsBackWhatIsNotCommitted)
{
  {
    Transaction transaction(*db);
    db->references().addReference("1", "STUDYDIR", "dropped");
    EXPECT_EQ(refusal([&] { Transaction nested(*db); }), "a transaction is open already");
  }
  {
    Transaction transaction(*db);
    db->references().addReference("1", "STUDYDIR", "kept");
    transaction.commit();
  }
  const auto other = DBConnectorSql::open(Missing::refuse);
  EXPECT_EQ(fetchAll(*other, "SELECT NAME FROM object_references", 1), (std::vector<Row>{{"kept"}}));
}

TEST_P(Database, ListsTheDevicesMarkedForForwarding)
{
  runWithTexts(*db, "INSERT INTO forward_targets(DEVNAME,DEVTYPE) VALUES (?,?),(?,?),(?,?),(?,?)",
               {{"b", "P"}, {"a", "C"}, {"B", "X"}, {"c", "P"}});
  runWithTexts(
      *db, "INSERT INTO forward_services(DEVNAME,SERVICE,AUTOFORWARD) VALUES (?,?,?),(?,?,?),(?,?,?),(?,?,?),(?,?,?)",
      {{"b", "store", "1"}, {"b", "query", "1"}, {"a", "store", "1"}, {"B", "store", "1"}, {"c", "store", "0"}});
  std::list<DeviceRecord> devices;
  db->devices().listAutoForwardDevices("forward_targets", "forward_services", devices);
  std::string shown;
  for (const DeviceRecord& device : devices)
    shown += device.name + device.type + ' ';
  EXPECT_EQ(shown, "BX aC bP ");
  EXPECT_EQ(refusal([&] { db->devices().listAutoForwardDevices("a b", "forward_services", devices); }),
            "the name 'a b' is no identifier");
  EXPECT_EQ(refusal([&] { db->devices().listAutoForwardDevices("forward_targets", "x;y", devices); }),
            "the name 'x;y' is no identifier");
}

TEST_P(Database, UsesTheTablesThatTheEnvironmentNames)
{
  const ScopedEnvironment objects("OBJECTTBL", "my_objects");
  const ScopedEnvironment cache("QXOBJCACHETBL", "_cache9");
  const auto other = DBConnectorSql::open(Missing::refuse);
  ObjectRecord record;
  EXPECT_THROW((void)other->objects().findObject("1", "f", record), DBException);
  ArchiveAdmin(*other).createSchema();
  insert(*other, "my_objects(STUDYUID,FNAME)", {{"1", "f"}});
  other->objCache().setObjCacheStatus("1", 0);
  EXPECT_TRUE(other->objects().findObject("1", "f", record));
  EXPECT_TRUE(other->objCache().isObjCacheValid("1"));
  EXPECT_FALSE(db->objects().findObject("1", "f", record));
  EXPECT_FALSE(db->objCache().isObjCacheValid("1"));
}

TEST_P(Database, RefusesHostileTableNames)
{
  for (const std::string& name :
       {"x; DROP TABLE studies"s, "objects--"s, "9a"s, "`a`"s, "a.b"s, "\xC3\xA4"s, "a\nb"s, std::string(65, 'a')})
  {
    const ScopedEnvironment objects("OBJECTTBL", name);
    const auto other = DBConnectorSql::open(Missing::refuse);
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '\n', '?');
    const std::string expected = "the name '" + shown + "' is no identifier";
    ObjectRecord record;
    std::list<std::string> files;
    EXPECT_EQ(refusal([&] { (void)other->objects().findObject("1", "f", record); }), expected);
    EXPECT_EQ(refusal([&] { other->objCache().listObjCacheFiles("1", files); }), expected);
    EXPECT_EQ(refusal([&] { ArchiveAdmin(*other).createSchema(); }), expected);
    EXPECT_FALSE(other->objCache().isObjCacheValid("1"));
    EXPECT_FALSE(other->meta().isMetaRequired("1"));
  }
}

TEST_P(Database, LocksBetweenConnections)
{
  const auto other = DBConnectorSql::open(Missing::refuse);
  const std::string name = "OBJCACHE_" + std::string(63, '1'); // hashed where 64 is the limit
  {
    IMSemaphoreGlobal first(name + "2", db.get());
    lock(first, 0);
    lock(first, 0);
    IMSemaphoreGlobal again(name + "2", db.get());
    lock(again, 0);
    IMSemaphoreGlobal blocked(name + "2", other.get());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(lock(blocked, 150), IMTimeoutException);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    IMSemaphoreGlobal otherName(name + "3", other.get());
    EXPECT_NO_THROW(lock(otherName, 0));
    IMSemaphoreGlobal oddName("../a b/%", other.get());
    EXPECT_NO_THROW(lock(oddName, 0));
  }
  IMSemaphoreGlobal second(name + "2", other.get());
  EXPECT_NO_THROW(lock(second, 0));
  EXPECT_THROW(lock(*std::make_unique<IMSemaphoreGlobal>(name + "2", db.get()), 0), IMTimeoutException);
}

TEST_P(Database, FreesTheLockOfAKilledProcess)
{
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  db.reset();
  constexpr auto kShared = std::filesystem::perms{0660};
  if (!isServer())
    std::filesystem::permissions(folder / "archive.db", kShared);
  const pid_t holder = inChild(
      [&]
      {
        const auto own = DBConnectorSql::open(Missing::refuse);
        IMSemaphoreGlobal semaphore("OBJCACHE_1.2", own.get());
        lock(semaphore, 0);
        return write(ready[1], "x", 1) == 1 && pause() == 0;
      });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  if (!isServer())
  {
    EXPECT_EQ(std::filesystem::status(folder / "archive.db-OBJCACHE_1.2.lock").permissions(), kShared);
  }
  db = DBConnectorSql::open(Missing::refuse);
  IMSemaphoreGlobal semaphore("OBJCACHE_1.2", db.get());
  EXPECT_THROW(lock(semaphore, 50), IMTimeoutException);
  kill(holder, SIGKILL);
  statusOf(holder);
  EXPECT_NO_THROW(lock(semaphore, 2000));
}

TEST_P(Database, LetsOneOfManyProcessesInAtATime)
{
  runWithTexts(*db, "INSERT INTO studies(STUDYUID,OBJECTCOUNT,METAREQUIRED) VALUES (?,?,?)", {{"1", "0", "0"}});
  db.reset();
  std::vector<pid_t> children(16);
  for (pid_t& child : children)
    child = inChild(
        [&]
        {
          const auto own = DBConnectorSql::open(Missing::refuse);
          for (int round = 0; round < 5; ++round)
          {
            IMSemaphoreGlobal semaphore("OBJCACHE_1", own.get());
            lock(semaphore, 30000);
            int count = 0;
            if (!own->meta().getStudyObjectCount("1", count))
              return false;
            ArchiveAdmin(*own).putStudy("1", count + 1, false);
          }
          return true;
        });
  for (const pid_t child : children)
    EXPECT_EQ(statusOf(child), 0);
  db = DBConnectorSql::open(Missing::refuse);
  EXPECT_EQ(text("SELECT OBJECTCOUNT FROM studies"), "80");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / ""), {}), isServer() ? 0 : 3)
      << "a lock has left its file";
}

TEST_P(Database, WaitsForAnotherWriter)
{
  Transaction transaction(*db);
  db->references().addReference("1", "STUDYDIR", "first");
  auto other =
      std::async(std::launch::async,
                 [] { DBConnectorSql::open(Missing::refuse)->references().addReference("1", "STUDYDIR", "first"); });
  EXPECT_EQ(other.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  transaction.commit();
  EXPECT_NO_THROW(other.get());
}

TEST(LostServer, IsAnExceptionAndNeverRenewed)
{
  MariaDbServer own;
  const Folder folder;
  std::ofstream(folder / ".my.cnf") << "[annomend]\nreconnect=1\n";
  const ScopedEnvironment home("HOME", folder / "");
  const ScopedEnvironment url("TARN_DB_URL", own.createDatabase());
  const auto db = DBConnectorSql::open(Missing::refuse);
  ArchiveAdmin(*db).createSchema();
  IMSemaphoreGlobal held("OBJCACHE_1", db.get());
  held.lock_ms(0, 1, 1, 1, 0);
  ObjectRecord record;
  EXPECT_FALSE(db->objects().findObject("1", "f", record));

  own.run("KILL " + *fetchAll(*db, "SELECT CONNECTION_ID()", 1).at(0).at(0));
  EXPECT_THROW((void)db->objects().findObject("1", "f", record), DBException) << "the lock was lost unnoticed";
  EXPECT_THROW(db->references().addReference("1", "STUDYDIR", "x"), DBException);

  const auto next = DBConnectorSql::open(Missing::refuse);
  {
    Transaction transaction(*next);
    own.kill();
    EXPECT_THROW(next->references().addReference("1", "STUDYDIR", "x"), DBException);
    EXPECT_THROW(transaction.commit(), DBException);
  }
  EXPECT_EQ(refusal([] { (void)DBConnectorSql::open(Missing::refuse); }).rfind("cannot open database mysql://root@", 0),
            0U);
}

TEST(DatabaseUrl, RefusalsNameTheUrlWithoutItsPassword)
{
  const Folder folder;
  std::ofstream(folder / "text") << "this is no database, whatever its length may be, and has no header of one";
  const std::string file = folder / "text";
  const std::string missing = folder / "missing";
  const std::pair<std::string, std::string> cases[] = {
      {"oracle://u:secret@h/d", "oracle://u@h/d: it starts with neither mysql:// nor sqlite:"},
      {"mysql:u:secret@h/d", "mysql@h/d: it starts with neither mysql:// nor sqlite:"},
      {"u:secret@h/d", "u@h/d: it starts with neither mysql:// nor sqlite:"},
      {"mysql://", "mysql://: it names no user"},
      {"mysql://h/d", "mysql://h/d: it names no user"},
      {"mysql://:secret@h/d", "mysql://@h/d: it names no user"},
      {"mysql://u:sec/ret@h/d", "mysql://u@h/d: it names no user"},
      {"mysql://u@x:secret@/d", "mysql://u@x@/d: it names no host"},
      {"mysql://u:secret@/d", "mysql://u@/d: it names no host"},
      {"mysql://u:secret@h", "mysql://u@h: it names no database"},
      {"mysql://u:secret@h/", "mysql://u@h/: it names no database"},
      {"mysql://u:secret@h/d/e", "mysql://u@h/d/e: a '/' or '@' within a name is written %2F or %40"},
      {"mysql://u@h:99999/d", "mysql://u@h:99999/d: the port is no number from 1 to 65535"},
      {"mysql://u@h:0/d", "mysql://u@h:0/d: the port is no number from 1 to 65535"},
      {"mysql://u@h:/d", "mysql://u@h:/d: the port is no number from 1 to 65535"},
      {"mysql://u@[::1]x/d", "mysql://u@[::1]x/d: the port is no number from 1 to 65535"},
      {"mysql://u:se%zzcret@h/d", "mysql://u@h/d: a '%' is not followed by two hexadecimal digits"},
      {"mysql://u@h/d%4", "mysql://u@h/d%4: a '%' is not followed by two hexadecimal digits"},
      {"mysql://u%00@h/d", "mysql://u%00@h/d: it holds a NUL"},
      {"mysql://u@h/d?password=secret", "mysql://u@h/d?...: a parameter is none of socket, ssl-ca and defaults-group"},
      {"mysql://u@h/d?socket=/s&pw=secret",
       "mysql://u@h/d?socket=/s&...: a parameter is none of socket, ssl-ca and defaults-group"},
      {"mysql://u@h/d?socket=", "mysql://u@h/d?socket=: a parameter has no value"},
      {"mysql://u@h/d\n", "mysql://u@h/d?: cannot connect: Unknown server host 'h' (-2)"},
      {"mysql://u:secret@localhost/d?socket=/nowhere/s",
       "mysql://u@localhost/d?socket=/nowhere/s: cannot connect: Can't connect to local server through socket "
       "'/nowhere/s' (2)"},
      {"sqlite:", "sqlite:: it names no file"},
      {"sqlite:" + missing, "sqlite:" + missing + ": cannot open the file: No such file or directory"},
      {"sqlite:/", "sqlite:/: cannot open the file: Is a directory"},
      {"sqlite:" + file, "sqlite:" + file + ": cannot enter WAL mode: file is not a database"},
  };
  for (const auto& [url, message] : cases)
  {
    const ScopedEnvironment set("TARN_DB_URL", url);
    const std::string refused = refusal([] { DBConnector::createConnector(); });
    EXPECT_EQ(refused, "cannot open database " + message);
    EXPECT_EQ(refused.find("secret"), std::string::npos);
  }
  EXPECT_EQ(refusal([] { DBConnector::createConnector(1); }), "there is no connection 1");
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(DatabaseUrl, TakesThePasswordFromWhereItIsKept)
{
  const Folder folder;
  std::ofstream(folder / ".my.cnf") << "[annomend]\npassword=s/e:c@r%t\n[other]\npassword=wrong-secret\n";
  std::ofstream(folder / "password") << "s/e:c@r%t\n";
  std::ofstream(folder / "empty") << "";
  server().run("CREATE USER 'a b'@localhost IDENTIFIED BY 's/e:c@r%t'");
  const std::string name = "mysql://a%20b@localhost/information_schema?socket=" + server().socket();
  const std::string denied = ": cannot connect: Access denied for user 'a b'@'localhost' (using password: ";
  struct
  {
    std::string url, home, file, outcome;
  } const cases[] = {
      {"mysql://a%20b:s%2Fe%3Ac%40r%25t@localhost/information_schema?socket=" + server().socket(), "/", "",
       "no refusal"},
      {name, folder / "", "", "no refusal"},
      {name, "/", folder / "password", "no refusal"},
      {name, "/", "", "cannot open database " + name + denied + "NO)"},
      {name + "&defaults-group=other", folder / "", "",
       "cannot open database " + name + "&defaults-group=other" + denied + "YES)"},
      {name, "/", folder / "empty",
       "cannot open database " + name + ": the file that TARN_DB_PASSWORD_FILE names cannot be read, or is empty"},
      {"mysql://a%20b:wrong-secret@localhost/x?socket=" + server().socket(), folder / "", folder / "password",
       "cannot open database mysql://a%20b@localhost/x?socket=" + server().socket() + denied + "YES)"},
  };
  for (const auto& row : cases)
  {
    const ScopedEnvironment url("TARN_DB_URL", row.url);
    const ScopedEnvironment home("HOME", row.home);
    const ScopedEnvironment file("TARN_DB_PASSWORD_FILE", row.file);
    EXPECT_EQ(refusal([] { DBConnector::createConnector(); }), row.outcome);
  }
}

TEST(DatabaseUrl, EncryptsOrRefusesWithACertificateOfTheAuthority)
{
  const Folder folder;
  std::filesystem::permissions(folder / "", std::filesystem::perms(0755)); // the server has a user of its own
  for (const std::string name : {"server", "stranger"})
  {
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "
                                "/CN=localhost -keyout " +
                                folder / name + ".key -out " + folder / name + ".pem 2>/dev/null && chmod 644 " +
                                folder / name + ".key";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  MariaDbServer encrypting({"--ssl-cert=" + folder / "server.pem", "--ssl-key=" + folder / "server.key"});
  const std::string name = encrypting.createDatabase();
  {
    const ScopedEnvironment url("TARN_DB_URL", name + "&ssl-ca=" + folder / "server.pem");
    const auto db = DBConnectorSql::open(Missing::refuse);
    EXPECT_NE(fetchAll(*db, "SHOW STATUS LIKE 'Ssl_cipher'", 2).at(0).at(1), "");
  }
  const std::pair<std::string, std::string> unsafe[] = {
      {name + "&ssl-ca=" + folder / "stranger.pem", "self-signed certificate"},
      {server().createDatabase() + "&ssl-ca=" + folder / "server.pem",
       "SSL is required, but the server does not support it"}};
  for (const auto& [refused, reason] : unsafe)
  {
    const ScopedEnvironment url("TARN_DB_URL", refused);
    EXPECT_EQ(refusal([] { (void)DBConnectorSql::open(Missing::refuse); }),
              std::string("cannot open database ")
                  .append(refused)
                  .append(": cannot connect: TLS/SSL error: ")
                  .append(reason));
  }
}

TEST(DefaultDatabase, IsMadeOnFirstUseByManyAtOnce)
{
  const Folder folder;
  const ScopedEnvironment url("TARN_DB_URL", std::nullopt);
  const ScopedEnvironment state("XDG_STATE_HOME", folder / "state");
  const ScopedEnvironment hostile("OBJECTTBL", "a b");
  std::vector<pid_t> children(32);
  for (pid_t& child : children)
    child = inChild(
        []
        {
          DBConnector::createConnector()->objCache().setObjCacheStatus(std::to_string(getpid()), 0);
          return true;
        });
  for (const pid_t child : children)
    EXPECT_EQ(statusOf(child), 0);
  EXPECT_TRUE(DBConnector::createConnector()->objCache().isObjCacheValid(std::to_string(children.back())));
  EXPECT_TRUE(std::filesystem::exists(folder / "state/annomend/archive.db"));
}

TEST(DefaultDatabase, IsFoundBelowHomeOrKeptInMemory)
{
  const Folder folder;
  std::ofstream(folder / "file") << "x";
  const ScopedEnvironment url("TARN_DB_URL", std::nullopt);
  const ScopedEnvironment home("HOME", folder / "");
  for (const std::string& place : {folder / "file", "/proc/none"s})
  {
    const ScopedEnvironment state("XDG_STATE_HOME", place);
    const auto db = DBConnector::createConnector();
    ObjectRecord record;
    EXPECT_FALSE(db->objects().findObject("1", "f", record));
    IMSemaphoreGlobal first("x", db.get());
    first.lock_ms(0, 1, 1, 1, 0);
    const auto next = DBConnector::createConnector();
    IMSemaphoreGlobal second("x", next.get());
    EXPECT_THROW(second.lock_ms(0, 1, 1, 1, 0), IMTimeoutException);
  }
  const ScopedEnvironment relative("XDG_STATE_HOME", "relative");
  DBConnector::createConnector()->objCache().setObjCacheStatus("1", 0);
  EXPECT_TRUE(std::filesystem::exists(folder / ".local/state/annomend/archive.db"));
  EXPECT_FALSE(std::filesystem::exists("relative"));
}

} // namespace
} // namespace tarn::db
