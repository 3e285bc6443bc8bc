// The record: where it lives, its schema version, norvelctl records, two stations writing into
// one record at once (SQLite and a real PostgreSQL) and the record failing in the middle of a run.
#include "pg_cluster.h"
#include "station_fixture.h"

#include "config_document.h"
#include "station.h"
#include "station_recorder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

TEST(RecordTargetTest, PostgreSQLURLsAreReadAsLibpqDoesAnythingElseIsAnSQLiteFile)
{
    const struct
    {
        QString text;
        bool ok;
        RecordTarget::Kind kind;
        QString user, password, host;
        int port;
        QString database;
    } cases[] = {
        {"postgresql://line@db.local/station", true, RecordTarget::Kind::PostgreSQL, "line", "",
         "db.local", 5432, "station"},
        {"postgres://line:s%40cret@10.0.0.5:6543/rec", true, RecordTarget::Kind::PostgreSQL, "line",
         "s@cret", "10.0.0.5", 6543, "rec"},
        {"postgresql://u@%2Ftmp%2Fsock:7000/db", true, RecordTarget::Kind::PostgreSQL, "u", "",
         "/tmp/sock", 7000, "db"},
        {"postgresql://u@[::1]:7001/db", true, RecordTarget::Kind::PostgreSQL, "u", "", "::1", 7001,
         "db"},
        {"postgresql:///db?host=/run/pg&user=u&port=7002", true, RecordTarget::Kind::PostgreSQL,
         "u", "", "/run/pg", 7002, "db"},
        {"postgresql://u@host:99999/db", false, {}, {}, {}, {}, 0, {}},
        {"postgresql://u@host", false, {}, {}, {}, {}, 0, {}},
        {"postgresql:u@host/db", false, {}, {}, {}, {}, 0, {}},
        {"line 3/record.sqlite", true, RecordTarget::Kind::SQLite, {}, {}, {}, 5432, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        RecordTarget t;
        QString error;
        ASSERT_EQ(RecordTarget::parse(c.text, &t, &error), c.ok) << error.toStdString();
        if (!c.ok) {
            EXPECT_TRUE(error.contains("postgresql://USER")) << error.toStdString();
            continue;
        }
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.file, c.kind == RecordTarget::Kind::SQLite ? c.text : QString());
        EXPECT_EQ(QStringList({t.user, t.password, t.host, t.database}),
                  QStringList({c.user, c.password, c.host, c.database}));
        EXPECT_EQ(t.port, c.port);
    }
}

class RecordTest : public StationFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_pg = new PgCluster;
        QString error;
        s_started = s_pg->start(&error);
        s_error = error;
    }
    static void TearDownTestSuite()
    {
        delete s_pg;
        s_pg = nullptr;
    }
    QString postgres(const QString& name)
    {
        if (!s_started) {
            ADD_FAILURE() << "no PostgreSQL: " << s_error.toStdString();
            return QString();
        }
        QString error;
        const QString url = s_pg->createDatabase(name, &error);
        EXPECT_FALSE(url.isEmpty()) << error.toStdString();
        return url;
    }
    // A station on `lines` into the record at `url`, started; null when it did not start.
    std::unique_ptr<Station> startStation(const QList<SimServer*>& lines, const QString& url,
                                          int units, StationObserver observer = {})
    {
        QStringList ports;
        for (const SimServer* s : lines)
            ports << s->devicePath();
        StationOptions options;
        options.ports = ports;
        options.units = units;
        options.import.backupFolder = dir.path();
        RecordTarget target;
        QString error;
        EXPECT_TRUE(RecordTarget::parse(url, &target, &error));
        const QByteArray doc = readFile(document(R"("MaxMotorCurrent": 60)"));
        recorders.push_back(std::make_unique<SqlStationRecorder>(target, "ann", "doc.json", doc));
        QList<DocumentError> errors;
        auto station = std::make_unique<Station>(ConfigDocument::parse(doc, &errors), options,
                                                 *recorders.back(), std::move(observer));
        if (!station->start(&error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        return station;
    }

    std::vector<std::unique_ptr<SqlStationRecorder>> recorders;
    static PgCluster* s_pg;
    static bool s_started;
    static QString s_error;
};
PgCluster* RecordTest::s_pg = nullptr;
bool RecordTest::s_started = false;
QString RecordTest::s_error;

TEST_F(RecordTest, TwoStationsShareOneRecordOnSQLiteAndOnPostgreSQL)
{
    for (const QString& url : {recordFile(), postgres("shared")}) {
        SCOPED_TRACE(url.toStdString());
        QList<SimServer*> lines = {startLine(2), startLine(2)};
        std::unique_ptr<Station> first = startStation({lines[0]}, url, 2);
        std::unique_ptr<Station> second = startStation({lines[1]}, url, 2);
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(first->wait(20000) && second->wait(20000));
        EXPECT_EQ(first->passed() + second->passed(), 4);
        const QList<RecordRow> rows = rowsOf(url);
        ASSERT_EQ(rows.size(), 4);
        for (const SimServer* line : lines)
            EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                    [&](const RecordRow& r) {
                                        return r.port == line->devicePath() && r.passed &&
                                               r.operatorName == "ann";
                                    }),
                      2);
        for (int i = 1; i < rows.size(); ++i) // newest first
            EXPECT_GE(rows[i - 1].utc, rows[i].utc);
    }
}

TEST_F(RecordTest, ANewerSchemaIsRefused)
{
    RecordTarget target;
    target.file = recordFile();
    {
        StationRecord record(target);
        QString error;
        ASSERT_TRUE(record.open(&error)) << error.toStdString();
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "newer");
        db.setDatabaseName(recordFile());
        ASSERT_TRUE(db.open());
        QSqlQuery(db).exec("UPDATE record_schema SET version = version + 1");
    }
    QSqlDatabase::removeDatabase("newer");
    const CliRun r = run({"records", "--record", recordFile()});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("schema version 2, newer than this program's 1"))
        << r.err.toStdString();
}

TEST_F(RecordTest, RecordsAreListedNewestFirstFilteredAndExportedAsCSV)
{
    RecordTarget target;
    target.file = recordFile();
    StationRecord record(target);
    QString error;
    ASSERT_TRUE(record.open(&error)) << error.toStdString();
    const QString times[] = {"2024-05-01T08:00:00.000Z", "2024-05-02T08:00:00.000Z",
                             "2024-05-03T08:00:00.000Z"};
    for (int i = 0; i < 3; ++i) {
        RecordRow row;
        row.utc = QDateTime::fromString(times[i], Qt::ISODateWithMs);
        row.station = "st1";
        row.port = "/dev/ttyUSB0";
        row.document = "doc, \"v2\".json";
        row.documentSha256 = QString(64, 'a');
        row.serial = QStringLiteral("12AB000%1").arg(i);
        row.passed = i != 1;
        row.reason = "reason";
        row.before = QByteArray(kConfigBlockSize, static_cast<char>(i));
        ASSERT_TRUE(record.insert(row, &error)) << error.toStdString();
    }
    const struct
    {
        QStringList filter;
        QStringList serials; // in the order listed
    } cases[] = {
        {{}, {"12AB0002", "12AB0001", "12AB0000"}},
        {{"--serial", "12AB0001"}, {"12AB0001"}},
        {{"--since", "2024-05-02T00:00:00Z"}, {"12AB0002", "12AB0001"}},
        {{"--result", "fail"}, {"12AB0001"}},
        {{"--result", "pass", "--since", "2024-05-02T00:00:00Z"}, {"12AB0002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter.join(' ').toStdString());
        const CliRun list = run(QStringList{"records", "--record", recordFile()} + c.filter);
        ASSERT_EQ(list.code, 0) << list.err.toStdString();
        QStringList serials;
        for (const QString& line : list.out.split('\n', Qt::SkipEmptyParts))
            serials << line.section(' ', 2, 2);
        EXPECT_EQ(serials, c.serials);
    }
    const CliRun csv = run({"records", "--record", recordFile(), "--csv", "--serial", "12AB0001"});
    const QStringList lines = csv.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("time_utc,station,port,operator,document,document_sha256"));
    EXPECT_TRUE(lines[1].startsWith(
        "2024-05-02T08:00:00.000Z,st1,/dev/ttyUSB0,,\"doc, \"\"v2\"\".json\",aaaa"))
        << lines[1].toStdString();
    EXPECT_TRUE(
        lines[1].endsWith(",FAIL,reason,0," + QString("01").repeated(kConfigBlockSize) + ","))
        << lines[1].toStdString();
    EXPECT_EQ(run({"records", "--record", recordFile(), "--since", "yesterday"}).code, 2);
}

TEST_F(RecordTest, WhileTheRecordFailsNoUnitIsTakenAndTheRowsFollowOnceItWorks)
{
    const QString url = postgres("failing");
    ASSERT_FALSE(url.isEmpty());
    SimServer* line = startLine(3);
    std::mutex mutex;
    QList<bool> recordStates;
    StationObserver observer;
    observer.unit = [&](const StationUnit&) {
        std::lock_guard<std::mutex> lock(mutex);
        if (recordStates.isEmpty()) {
            EXPECT_TRUE(s_pg->stop()); // the database goes away after the first unit
        }
    };
    observer.record = [&](bool works, const QString&) {
        std::lock_guard<std::mutex> lock(mutex);
        recordStates << works;
    };
    std::unique_ptr<Station> station = startStation({line}, url, 3, observer);
    ASSERT_TRUE(station);
    const auto states = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return recordStates;
    };
    for (int i = 0; i < 200 && states().isEmpty(); ++i)
        QThread::msleep(50);
    ASSERT_EQ(states(), QList<bool>{false});
    QThread::msleep(1000); // the next unit is on the line, answering, and not taken
    EXPECT_EQ(line->lineUnit(), 2);
    EXPECT_EQ(line->commitCount(), 0);
    EXPECT_EQ(station->passed(), 1);
    QString error;
    ASSERT_TRUE(s_pg->restart(&error)) << error.toStdString();
    ASSERT_TRUE(station->wait(20000));
    EXPECT_EQ(states(), (QList<bool>{false, true}));
    EXPECT_EQ(station->passed(), 3);
    EXPECT_EQ(rowsOf(url).size(), 3);
}

} // namespace
