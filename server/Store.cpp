#include "server/Store.h"

#include "server/PgStore.h"
#include "server/SqliteStore.h"

void UserStats::Apply(std::int32_t points, Scoring::Outcome outcome) {
    score += points;
    ++games;
    switch (outcome) {
        case Scoring::Outcome::Win:
            ++wins;
            break;
        case Scoring::Outcome::Loss:
            ++losses;
            break;
        case Scoring::Outcome::Draw:
            ++draws;
            break;
        case Scoring::Outcome::Escape:
            ++losses;
            ++escapes;
            break;
    }
}

namespace {

bool IsDatabaseAddress(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

}  // namespace

std::string StoreDisplayName(const std::string& where) {
    if (!IsDatabaseAddress(where)) return where;
    // scheme://user:password@host... : the password goes.
    const auto start = where.find("://") + 3;
    const auto at = where.find('@', start);
    const auto colon = where.find(':', start);
    std::string shown = where;
    if (at != std::string::npos && colon != std::string::npos && colon < at) shown.replace(colon, at - colon, ":***");
    const auto query = shown.find("password=");
    if (query != std::string::npos) shown = shown.substr(0, query) + "password=***";
    return shown;
}

std::unique_ptr<Store> OpenStore(const std::string& where, std::string& error) {
    if (IsDatabaseAddress(where)) {
        auto pg = std::make_unique<PgStore>();
        if (!pg->Open(where, error)) return nullptr;
        return pg;
    }
    auto file = std::make_unique<SqliteStore>();
    if (!file->Open(where, error)) return nullptr;
    return file;
}
