// One suite, both engines: records made once and counted, a game stored once however
// often it is written, writers on two connections at once, the rooms and the session
// leases of many servers, and the schema versions.
#include <thread>

#include "Engines.h"

using Outcome = Scoring::Outcome;

namespace {

GameRecord Game(const std::string& key, std::vector<GameResult> results, const std::string& room = "r1") {
    GameRecord g;
    g.key = key;
    g.room = room;
    g.table = 4;
    g.mapNo = 2;
    g.ended = 1700000000;
    g.results = std::move(results);
    return g;
}

}  // namespace

template <class Engine>
class StoreSuite : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine_.Ready(error)) << Engine::kName << ": " << error;
        store_ = OpenStore(engine_.Where(), error);
        ASSERT_TRUE(store_) << error;
    }
    UserStats Load(const std::string& name) {
        UserStats u;
        std::string error;
        EXPECT_TRUE(store_->Load(name, u, error)) << error;
        return u;
    }
    void Save(const GameRecord& g) {
        std::string error;
        ASSERT_TRUE(store_->SaveGame(g, error)) << error;
    }

    Engine engine_;
    std::unique_ptr<Store> store_;
};

TYPED_TEST_SUITE(StoreSuite, Engines, EngineNames);

TYPED_TEST(StoreSuite, RecordsAreMadeOnceAndEveryGameAddsUp) {
    const UserStats first = this->Load("张三");
    ASSERT_GT(first.id, 0);
    EXPECT_EQ(first.games, 0);
    EXPECT_EQ(this->Load("张三").id, first.id);
    std::string error;
    bool exists = false;
    ASSERT_TRUE(this->store_->Exists("张三", exists, error));
    EXPECT_TRUE(exists);
    ASSERT_TRUE(this->store_->Exists("李四", exists, error));
    EXPECT_FALSE(exists);

    // 李四 was never loaded (its record could not be read at login): the game makes it.
    // The guest (no name) is left out.
    this->Save(Game("k1", {{"张三", 0, 1, 60, Outcome::Win},
                           {"李四", 1, 2, -20, Outcome::Loss},
                           {"王五", 2, 3, -10, Outcome::Draw},
                           {"赵六", 3, 4, -30, Outcome::Escape},
                           {"", 4, 5, -10, Outcome::Loss}}));
    this->Save(Game("k2", {{"张三", 0, 2, -20, Outcome::Loss}, {"李四", 1, 1, 20, Outcome::Win}}));

    const UserStats z = this->Load("张三"), l = this->Load("李四"), w = this->Load("王五"), e = this->Load("赵六");
    EXPECT_EQ(z.score, 40);
    EXPECT_EQ(z.games, 2);
    EXPECT_EQ(z.wins, 1);
    EXPECT_EQ(z.losses, 1);
    EXPECT_EQ(l.score, 0);
    EXPECT_EQ(l.wins, 1);
    EXPECT_EQ(w.draws, 1);
    EXPECT_EQ(e.escapes, 1);
    EXPECT_EQ(e.losses, 1);  // an escape is a loss too
    for (const auto& u : {z, l, w, e}) EXPECT_EQ(u.games, u.wins + u.losses + u.draws) << u.name;
    EXPECT_EQ(this->engine_.Count("SELECT COUNT(*) FROM results"), 6);
    EXPECT_EQ(this->engine_.Count("SELECT COUNT(*) FROM games"), 2);
    EXPECT_EQ(this->engine_.Count("SELECT COUNT(*) FROM users"), 4);
}

TYPED_TEST(StoreSuite, AGameIsCountedOnceHoweverOftenItIsWritten) {
    const GameRecord g = Game("room-a/1/7", {{"甲", 0, 1, 10, Outcome::Win}, {"乙", 1, 2, -10, Outcome::Loss}});
    this->Save(g);
    // A retry after an answer that never came, and a replay of the spill file.
    this->Save(g);
    this->Save(g);
    std::string error;
    bool stored = false;
    ASSERT_TRUE(this->store_->HasGame(g.key, stored, error));
    EXPECT_TRUE(stored);
    ASSERT_TRUE(this->store_->HasGame("room-a/1/8", stored, error));
    EXPECT_FALSE(stored);
    EXPECT_EQ(this->Load("甲").games, 1);
    EXPECT_EQ(this->Load("乙").score, -10);
    EXPECT_EQ(this->engine_.Count("SELECT COUNT(*) FROM results"), 2);
}

TYPED_TEST(StoreSuite, TwoWritersAtOnceCountEveryGame) {
    // Two connections, as two room servers have, writing games of the same players.
    std::string error;
    auto other = OpenStore(this->engine_.Where(), error);
    ASSERT_TRUE(other) << error;
    constexpr int kGames = 40;
    auto write = [](Store& s, const std::string& room, std::atomic<int>& failures) {
        for (int i = 0; i < kGames; ++i) {
            std::string e;
            if (!s.SaveGame(Game(room + "/" + std::to_string(i),
                                 {{"甲", 0, 1, 3, Outcome::Win}, {"乙", 1, 2, -3, Outcome::Loss}}, room),
                            e))
                ++failures;
        }
    };
    std::atomic<int> failures{0};
    std::thread a([&] { write(*this->store_, "a", failures); });
    std::thread b([&] { write(*other, "b", failures); });
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    const UserStats x = this->Load("甲"), y = this->Load("乙");
    EXPECT_EQ(x.games, 2 * kGames);
    EXPECT_EQ(x.score, 3 * 2 * kGames);
    EXPECT_EQ(y.losses, 2 * kGames);
    EXPECT_EQ(this->engine_.Count("SELECT COUNT(*) FROM games"), 2 * kGames);
}

TYPED_TEST(StoreSuite, RoomsBeatAndEachAccountHasOneSession) {
    std::string error;
    ASSERT_TRUE(this->store_->RegisterRoom({"a", "东厅", "127.0.0.1:7001", 100}, error)) << error;
    ASSERT_TRUE(this->store_->RegisterRoom({"b", "西厅", "127.0.0.1:7002", 100}, error)) << error;
    std::vector<std::string> held;
    ASSERT_TRUE(this->store_->Heartbeat("a", 200, {3, 11}, held, error)) << error;
    std::vector<RoomEntry> rooms;
    ASSERT_TRUE(this->store_->LiveRooms(150, rooms, error));
    ASSERT_EQ(rooms.size(), 1u);  // b has not beaten since 100
    EXPECT_EQ(rooms[0].id, "a");
    EXPECT_EQ(rooms[0].name, "东厅");
    EXPECT_EQ(rooms[0].address, "127.0.0.1:7001");
    EXPECT_EQ(rooms[0].heartbeat, 200);
    EXPECT_EQ(rooms[0].tables, 3);
    EXPECT_EQ(rooms[0].players, 11);
    // Each beat writes the counts of its own room only; both are listed, by id.
    ASSERT_TRUE(this->store_->Heartbeat("b", 200, {1, 2}, held, error)) << error;
    ASSERT_TRUE(this->store_->Heartbeat("a", 200, {0, 0}, held, error)) << error;
    ASSERT_TRUE(this->store_->LiveRooms(150, rooms, error));
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].tables + rooms[0].players, 0);
    EXPECT_EQ(rooms[1].id, "b");
    EXPECT_EQ(rooms[1].tables, 1);
    EXPECT_EQ(rooms[1].players, 2);

    ASSERT_TRUE(this->store_->TakeSession("甲", "a", error));
    ASSERT_TRUE(this->store_->TakeSession("乙", "a", error));
    ASSERT_TRUE(this->store_->Heartbeat("a", 201, {}, held, error));
    EXPECT_EQ(held.size(), 2u);
    // 甲 logs in at b: a no longer holds it, and a giving it back late changes nothing.
    ASSERT_TRUE(this->store_->TakeSession("甲", "b", error));
    ASSERT_TRUE(this->store_->Heartbeat("a", 202, {}, held, error));
    EXPECT_EQ(held, std::vector<std::string>{"乙"});
    ASSERT_TRUE(this->store_->EndSession("甲", "a", error));
    ASSERT_TRUE(this->store_->Heartbeat("b", 202, {}, held, error));
    EXPECT_EQ(held, std::vector<std::string>{"甲"});
    // b starts again: the sessions it held before are gone, and so are its old counts.
    ASSERT_TRUE(this->store_->Heartbeat("b", 250, {4, 9}, held, error));
    ASSERT_TRUE(this->store_->RegisterRoom({"b", "西厅", "127.0.0.1:7002", 300}, error));
    ASSERT_TRUE(this->store_->LiveRooms(300, rooms, error));
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].tables + rooms[0].players, 0);
    ASSERT_TRUE(this->store_->Heartbeat("b", 301, {}, held, error));
    EXPECT_TRUE(held.empty());
}

TYPED_TEST(StoreSuite, TheSchemaIsMigratedOnceAndANewerOneIsRefused) {
    this->Save(Game("k", {{"甲", 0, 1, 5, Outcome::Win}}));
    this->store_.reset();
    std::string error;
    // Opening again changes nothing and keeps everything.
    this->store_ = OpenStore(this->engine_.Where(), error);
    ASSERT_TRUE(this->store_) << error;
    EXPECT_EQ(this->engine_.Count("SELECT COUNT(*) FROM schema_migrations"), Store::kSchemaVersion);
    EXPECT_EQ(this->engine_.Count("SELECT MAX(version) FROM schema_migrations"), Store::kSchemaVersion);
    EXPECT_EQ(this->Load("甲").score, 5);
    this->store_.reset();

    this->engine_.MakeNewer();
    EXPECT_FALSE(OpenStore(this->engine_.Where(), error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
    EXPECT_EQ(this->engine_.Count("SELECT score FROM users"), 5);
}

TYPED_TEST(StoreSuite, ADatabaseOfVersionThreeKeepsItsRoomsAndGainsTheirCounts) {
    std::string error;
    ASSERT_TRUE(this->store_->RegisterRoom({"a", "东厅", "127.0.0.1:7001", 100}, error)) << error;
    this->store_.reset();
    // Back to the rooms table of version 3, as a server of that version left it.
    this->engine_.Exec(
        "ALTER TABLE rooms DROP COLUMN tables_in_use; ALTER TABLE rooms DROP COLUMN players;"
        " DELETE FROM schema_migrations WHERE version=4");
    this->engine_.Exec("PRAGMA user_version=3");  // SQLite's second mark; PostgreSQL refuses it, harmlessly
    ASSERT_EQ(this->engine_.Count("SELECT MAX(version) FROM schema_migrations"), 3);
    ASSERT_EQ(this->engine_.Count("SELECT COUNT(*) FROM rooms"), 1);
    this->store_ = OpenStore(this->engine_.Where(), error);
    ASSERT_TRUE(this->store_) << error;
    EXPECT_EQ(this->engine_.Count("SELECT MAX(version) FROM schema_migrations"), Store::kSchemaVersion);
    std::vector<RoomEntry> rooms;
    ASSERT_TRUE(this->store_->LiveRooms(0, rooms, error)) << error;
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].name, "东厅");
    EXPECT_EQ(rooms[0].tables + rooms[0].players, 0);
    std::vector<std::string> held;
    ASSERT_TRUE(this->store_->Heartbeat("a", 200, {2, 5}, held, error)) << error;
    EXPECT_EQ(this->engine_.Count("SELECT players FROM rooms WHERE id='a'"), 5);
}

TYPED_TEST(StoreSuite, AnAccountIsRegisteredOnceAndItsNameCountsAsTaken) {
    std::string error;
    bool created = false, found = false, exists = false;
    ASSERT_TRUE(this->store_->CreateAccount({"阿明", "$argon2id$first", false}, created, error)) << error;
    EXPECT_TRUE(created);
    // The second registration of the name changes nothing, the first hash stays.
    ASSERT_TRUE(this->store_->CreateAccount({"阿明", "$argon2id$second", true}, created, error)) << error;
    EXPECT_FALSE(created);
    Account a;
    ASSERT_TRUE(this->store_->FindAccount("阿明", a, found, error)) << error;
    ASSERT_TRUE(found);
    EXPECT_EQ(a.passwordHash, "$argon2id$first");
    EXPECT_FALSE(a.admin);
    // The account has its record, and the guest names steer clear of it.
    ASSERT_TRUE(this->store_->Exists("阿明", exists, error));
    EXPECT_TRUE(exists);
    EXPECT_EQ(this->engine_.Count("SELECT COUNT(*) FROM users WHERE name='阿明'"), 1);
    ASSERT_TRUE(this->store_->SetAdmin("阿明", true, found, error)) << error;
    EXPECT_TRUE(found);
    ASSERT_TRUE(this->store_->FindAccount("阿明", a, found, error));
    EXPECT_TRUE(a.admin);
    ASSERT_TRUE(this->store_->SetAdmin("无名", true, found, error)) << error;
    EXPECT_FALSE(found);
    ASSERT_TRUE(this->store_->FindAccount("无名", a, found, error));
    EXPECT_FALSE(found);
}

TYPED_TEST(StoreSuite, BansAndMutesHoldUntilTheirEndOrTheirLifting) {
    std::string error;
    auto step = [&](const char* action, const char* target, std::int64_t at, std::int64_t until) {
        ASSERT_TRUE(this->store_->RecordModeration({action, "管理员", target, "刷屏", at, until}, error)) << error;
    };
    step("ban", "甲", 100, 1000);
    step("mute", "乙", 100, 200);
    step("ban", "丙", 100, 1000);
    step("unban", "丙", 150, 0);
    step("kick", "丁", 150, 0);
    step("mute", "戊", 100, 1000);
    step("mute", "戊", 160, 170);  // a newer mute replaces the older one
    std::vector<ModerationAction> active;
    ASSERT_TRUE(this->store_->ActiveSanctions(165, active, error)) << error;
    ASSERT_EQ(active.size(), 3u);
    EXPECT_EQ(active[0].target, "甲");
    EXPECT_EQ(active[0].actor, "管理员");
    EXPECT_EQ(active[0].reason, "刷屏");
    EXPECT_EQ(active[0].until, 1000);
    EXPECT_EQ(active[1].target, "乙");
    EXPECT_EQ(active[2].target, "戊");
    EXPECT_EQ(active[2].until, 170);
    ASSERT_TRUE(this->store_->ActiveSanctions(500, active, error));
    ASSERT_EQ(active.size(), 1u);
    EXPECT_EQ(active[0].target, "甲");
    // Every step is kept, the kick and the lifting too.
    EXPECT_EQ(this->engine_.Count("SELECT COUNT(*) FROM moderation"), 7);
}

// The file of the first server version: PRAGMA user_version 1 and no migrations table.
TEST(SqliteFiles, AFileOfTheFirstVersionOpensMigratedWithItsRecords) {
    SqliteEngine file;
    file.Exec(R"sql(
CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, score INTEGER NOT NULL DEFAULT 0,
  games INTEGER NOT NULL DEFAULT 0, wins INTEGER NOT NULL DEFAULT 0, losses INTEGER NOT NULL DEFAULT 0,
  draws INTEGER NOT NULL DEFAULT 0, escapes INTEGER NOT NULL DEFAULT 0, character INTEGER NOT NULL DEFAULT 0,
  icon INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL DEFAULT 0);
CREATE TABLE games (id INTEGER PRIMARY KEY, table_no INTEGER NOT NULL, map_no INTEGER NOT NULL, ended INTEGER NOT NULL);
CREATE TABLE results (game_id INTEGER NOT NULL REFERENCES games(id), user_id INTEGER NOT NULL REFERENCES users(id),
  seat INTEGER NOT NULL, place INTEGER NOT NULL, score INTEGER NOT NULL, outcome INTEGER NOT NULL);
CREATE INDEX results_by_user ON results(user_id);
INSERT INTO users(name, score, games, wins, icon) VALUES('老王', 70, 1, 1, 12);
INSERT INTO games(table_no, map_no, ended) VALUES(3, 1, 1600000000);
INSERT INTO results VALUES(1, 1, 0, 1, 70, 0);
PRAGMA user_version=1;
)sql");
    std::string error;
    auto store = OpenStore(file.Where(), error);
    ASSERT_TRUE(store) << error;
    UserStats u;
    ASSERT_TRUE(store->Load("老王", u, error));
    EXPECT_EQ(u.score, 70);
    EXPECT_EQ(u.wins, 1);
    EXPECT_EQ(u.icon, 12);
    ASSERT_TRUE(store->SaveGame(Game("after", {{"老王", 0, 1, 5, Outcome::Win}}), error)) << error;
    ASSERT_TRUE(store->SaveGame(Game("after", {{"老王", 0, 1, 5, Outcome::Win}}), error)) << error;
    ASSERT_TRUE(store->Load("老王", u, error));
    EXPECT_EQ(u.games, 2);
    EXPECT_EQ(file.Count("SELECT COUNT(*) FROM results"), 2);
    EXPECT_EQ(file.Count("PRAGMA user_version"), Store::kSchemaVersion);
    EXPECT_EQ(file.Count("SELECT MIN(version) FROM schema_migrations"), 2);
}

TEST(PgServer, ADatabaseThatRefusesConnectionsIsNamedWithoutItsPassword) {
    std::string error;
    PgCluster* cluster = SharedCluster(error);
    ASSERT_TRUE(cluster) << error;
    // The cluster's port with the server paused refuses.
    ASSERT_TRUE(cluster->Pause());
    const std::string url = "postgresql://tilelink:hush@127.0.0.1:" + std::to_string(cluster->Port()) + "/records";
    EXPECT_FALSE(OpenStore(url, error));
    ASSERT_TRUE(cluster->Resume());
    EXPECT_NE(error.find("cannot connect to the database postgresql://tilelink:***@127.0.0.1"), std::string::npos)
        << error;
    EXPECT_EQ(error.find("hush"), std::string::npos) << error;
}
