// bench_balance: the built-in commander against one computer opponent (red) on every map, for
// each difficulty, in headless matches with fixed seeds; prints one line per match and the table
//   difficulty | matches | commander wins | draws | median match length | peak units per side
//
// The winner is decided here, not by the game: every game second, a side with no structure and
// no unit left (none alive, in a mine or not) has lost. A match that reaches the time limit is a
// draw. Each match runs in a process of its own (the engine is one per process), --jobs at once.
//
// Usage (see README.md): bench_balance [--seeds N] [--minutes M] [--jobs J] [--maps 2,3,4,5]
//                                      [--difficulties easy,medium,hard] [--trace]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Autoplay/AutoCommander.h"
#include "Manager/GameManager.h"
#include "Manager/SettingsManager.h"
#include "Scenes/Autoplay.h"
#include "Scenes/SceneRegistry.h"
#include "Unit/HumanoidUnit.h"
#include "Unit/StructureUnit.h"
#include "Unit/Unit.h"
#include "platform/Engine.h"
#include "platform/ProjectSettings.h"
#include "platform/Random.h"
#include "platform/SceneLoader.h"
#include "platform/SceneObject.h"

namespace {

// Belongs with kStepsPerSecond: 60 steps of this length make the one game second between two
// checks of a match.
constexpr float kStep = 1.f / 60.f;
constexpr int kStepsPerSecond = 60;

// The defaults give 3 difficulties * 4 maps * 3 seeds = 36 matches.
struct Options {
    int seeds = 3;
    int minutes = 20;
    int jobs = 4;
    std::vector<int> maps{2, 3, 4, 5};
    std::vector<EnemyType> difficulties{EnemyType::Easy, EnemyType::Medium, EnemyType::Hard};
    // Every half minute of each match, the sides' counts on stderr.
    bool trace = false;
};

// Outcome of one match. It travels from the child process to the parent as text, so a new field
// also has to be added to Line and ReadLine.
struct Result {
    int map = 0;
    // The number of an EnemyType, kept as int for the text form and cast back for printing.
    int difficulty = 0;
    unsigned seed = 0;
    int winner = -1;  // 0 the commander, 1 the opponent, -1 a draw
    int seconds = 0;
    // Peaks count units alone, not structures, and are sampled once per game second.
    int peakBlue = 0;
    int peakRed = 0;
    int sites = 0;
    int orders = 0;
    int waves = 0;
};

const char* Name(EnemyType t) {
    switch (t) {
        case EnemyType::Easy:
            return "easy";
        case EnemyType::Medium:
            return "medium";
        case EnemyType::Hard:
            return "hard";
        default:
            return "?";
    }
}

[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr,
                 "bench_balance: %s\nusage: bench_balance [--seeds N] [--minutes M] [--jobs J] "
                 "[--maps 2,3,4,5] [--difficulties easy,medium,hard]\n",
                 why.c_str());
    std::exit(2);
}

// The whole text must be a number within lo..hi. strtol leaves end at the first character it
// cannot use, so "12x" is refused, and a number too large for long comes back as the limit of long
// and fails the range test.
int Whole(const std::string& flag, const std::string& text, int lo, int hi) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi)
        Usage(flag + " wants a whole number from " + std::to_string(lo) + " to " +
              std::to_string(hi));
    return static_cast<int>(v);
}

// Empty parts are dropped, so "2,,3," gives 2 and 3, and a lone comma gives an empty list, which
// Parse rejects.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        // The last part has no comma after it and ends with the text; start then moves past the
        // size and the loop stops.
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) out.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(a + " needs a value");
            // Moves i past the value so that the loop does not read it as an option.
            return argv[++i];
        };
        if (a == "--seeds") {
            o.seeds = Whole(a, value(), 1, 1000);
        } else if (a == "--minutes") {
            o.minutes = Whole(a, value(), 1, 240);
        } else if (a == "--jobs") {
            o.jobs = Whole(a, value(), 1, 64);
        } else if (a == "--maps") {
            // A given list replaces the default maps instead of adding to them. The difficulties
            // work the same way.
            o.maps.clear();
            for (const std::string& m : Split(value())) o.maps.push_back(Whole(a, m, 2, 99));
            if (o.maps.empty()) Usage("--maps needs at least one build position");
        } else if (a == "--difficulties") {
            o.difficulties.clear();
            for (const std::string& d : Split(value())) {
                if (d == "easy")
                    o.difficulties.push_back(EnemyType::Easy);
                else if (d == "medium")
                    o.difficulties.push_back(EnemyType::Medium);
                else if (d == "hard")
                    o.difficulties.push_back(EnemyType::Hard);
                else
                    Usage("--difficulties takes easy, medium and hard, not \"" + d + "\"");
            }
            if (o.difficulties.empty()) Usage("--difficulties needs at least one");
        } else if (a == "--trace") {
            o.trace = true;
        } else {
            Usage("unknown argument \"" + a + "\"");
        }
    }
    return o;
}

// Living units and standing structures of a side, a worker inside a gold mine included.
struct Count {
    int humanoids = 0;
    int structures = 0;
};

// Walks over all units at each call, which is why PlayMatch asks once per game second and not per
// step. A unit that is neither a structure nor a humanoid is left out of both counts.
Count CountSide(const std::string& tag) {
    Count c;
    for (Unit* u : cf::Engine::Get().FindAllOfType<Unit>(true)) {
        // A destroyed object can still be found until the engine removes it, so one already marked
        // for removal must not keep its side in the match.
        if (u->IsDead || !u->HasTag(tag) || u->sceneObject()->IsPendingDestroy()) continue;
        if (dynamic_cast<StructureUnit*>(u))
            ++c.structures;
        else if (dynamic_cast<HumanoidUnit*>(u))
            ++c.humanoids;
    }
    return c;
}

// Minutes and two-digit seconds: 754 gives 12:34.
std::string Clock(int seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d:%02d", seconds / 60, seconds % 60);
    return buf;
}

// One match, in this process.
Result PlayMatch(int map, EnemyType difficulty, unsigned seed, int minutes, bool trace) {
    Result r;
    r.map = map;
    r.difficulty = static_cast<int>(difficulty);
    r.seed = seed;
    std::string error;
    // The scenes are registered only if the settings loaded, and error holds the message of
    // whichever step failed. The exit code 1 reaches the parent, where Collect reports the match
    // as failed.
    if (!cf::ProjectSettings::Load(&error) || !Scenes::RegisterAllScenes(&error)) {
        std::fprintf(stderr, "bench_balance: %s\n", error.c_str());
        std::exit(1);
    }
    // Seeded before the scene is loaded, so that random draws made during loading repeat with the
    // seed too.
    cf::Random::InitState(seed);
    // The set-up screen's result: the commander on the first start position, one opponent on
    // the second at the difficulty, the amounts of a new set-up.
    SettingsManager* settings = SettingsManager::Get();
    settings->SetAmounts(12500, 12500, 12500, 3);
    settings->finalAssignments = {{0, 1}, {1, 2}};
    // The first entry is the commander's side and the second the opponent's; the last two sides
    // stay out of the match.
    settings->enemyTypes = {EnemyType::Player, difficulty, EnemyType::None, EnemyType::None};
    // Switched on, like the settings above, before the load, so that the scene starts with the
    // commander in charge.
    Scenes::EnableAutoplay();
    cf::SceneLoader::LoadSceneImmediate(map);

    const int limit = minutes * 60;
    // One pass is one game second. If no side loses, r.seconds ends at the limit and r.winner
    // keeps its -1, which is a draw.
    for (int second = 1; second <= limit; ++second) {
        cf::Engine::Get().RunFrames(kStepsPerSecond, kStep);
        const Count blue = CountSide("BlueUnit");
        const Count red = CountSide("RedUnit");
        r.peakBlue = std::max(r.peakBlue, blue.humanoids);
        r.peakRed = std::max(r.peakRed, red.humanoids);
        r.seconds = second;
        if (trace && second % 30 == 0) {
            // Both are looked up anew for each trace line and may be missing, in which case their
            // numbers print as 0.
            const AutoCommander* c = nullptr;
            const GameManager* gm = nullptr;
            if (cf::SceneObject* obj = cf::SceneObject::FindByTag(GameManager::kClassName))
                gm = obj->GetComponent<GameManager>();
            if (cf::SceneObject* obj = cf::SceneObject::FindByTag(AutoCommander::kClassName))
                c = obj->GetComponent<AutoCommander>();
            std::fprintf(stderr,
                         "%d %s %u %s: blue %d units %d buildings, red %d units %d buildings, "
                         "waves %d, wood %d meat %d gold %d\n",
                         map, Name(difficulty), seed, Clock(second).c_str(), blue.humanoids,
                         blue.structures, red.humanoids, red.structures, c ? c->Waves : 0,
                         gm ? gm->WoodAmount : 0, gm ? gm->MeatAmount : 0, gm ? gm->GoldAmount : 0);
        }
        const bool blueOut = blue.humanoids + blue.structures == 0;
        const bool redOut = red.humanoids + red.structures == 0;
        if (blueOut || redOut) {
            // If both sides are gone at the same check the match is a draw, since the order within
            // that second is not known here.
            r.winner = blueOut && redOut ? -1 : (redOut ? 0 : 1);
            break;
        }
    }
    // The commander's counters have to be copied out before the engine is reset below, as the
    // object holding them belongs to its scene.
    if (cf::SceneObject* obj = cf::SceneObject::FindByTag(AutoCommander::kClassName))
        if (auto* commander = obj->GetComponent<AutoCommander>()) {
            r.sites = commander->SitesPlaced;
            r.orders = commander->OrdersQueued;
            r.waves = commander->Waves;
        }
    Scenes::DisableAutoplay();
    cf::Engine::Reset();
    return r;
}

// Ten numbers separated by spaces, in the order ReadLine expects. Ten ints of at most 11
// characters and nine spaces need 119 characters, so the buffer cannot cut a line short.
std::string Line(const Result& r) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%d %d %u %d %d %d %d %d %d %d", r.map, r.difficulty, r.seed,
                  r.winner, r.seconds, r.peakBlue, r.peakRed, r.sites, r.orders, r.waves);
    return buf;
}

// True only if all ten numbers were read, so an empty or broken-off line counts as a failure. The
// result may be partly filled in that case.
bool ReadLine(const std::string& text, Result* r) {
    return std::sscanf(text.c_str(), "%d %d %u %d %d %d %d %d %d %d", &r->map, &r->difficulty,
                       &r->seed, &r->winner, &r->seconds, &r->peakBlue, &r->peakRed, &r->sites,
                       &r->orders, &r->waves) == 10;
}

struct Job {
    int map;
    EnemyType difficulty;
    unsigned seed;
};

// A started child. The parent owns fd, the read end of its pipe; Collect must be called once for
// each, to close it and to reap the process.
struct Running {
    pid_t pid;
    int fd;
    Job job;
};

// Starts one match in a child process that writes its result line to a pipe.
Running Launch(const Job& job, int minutes, bool trace) {
    int fds[2];
    if (::pipe(fds) != 0) {
        std::perror("bench_balance: pipe");
        std::exit(1);
    }
    // The child gets a copy of any text still buffered and would print it again if it left through
    // std::exit.
    std::fflush(stdout);
    pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("bench_balance: fork");
        std::exit(1);
    }
    if (pid == 0) {
        ::close(fds[0]);
        // The child plays the whole match here and never returns to the caller's loop.
        const std::string line =
            Line(PlayMatch(job.map, job.difficulty, job.seed, minutes, trace)) + "\n";
        // Exit code 0 promises that the full line was written. _exit skips the exit handlers and
        // buffers inherited from the parent.
        const ssize_t wrote = ::write(fds[1], line.data(), line.size());
        ::close(fds[1]);
        ::_exit(wrote == static_cast<ssize_t>(line.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now. While it was open, the read in Collect
    // would never reach the end of the pipe, and later children would inherit it.
    return {pid, fds[0], job};
}

// Blocks until the child has closed its end of the pipe, then reaps it. Reading comes before
// waiting so that a child can never hang on a full pipe while the parent waits for its exit.
bool Collect(const Running& run, Result* r) {
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = ::read(run.fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    ::close(run.fd);
    int status = 0;
    ::waitpid(run.pid, &status, 0);
    // A crash, a non-zero exit code or an incomplete line all count as a failed match.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && ReadLine(text, r);
}

// Takes a copy, so sorting leaves the caller's list alone. An even count averages the two middle
// values and drops the fraction: 10 and 15 give 12. An empty list gives 0.
int Median(std::vector<int> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const Options opt = Parse(argc, argv);
    // No display, no sound device, and saved files in a private folder, never the player's.
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    namespace fs = std::filesystem;
    // The process id keeps two benches running at once apart. The folder and the variables are set
    // before the first fork, so every child inherits them.
    fs::path dir =
        fs::temp_directory_path() / ("castlefront-balance-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    ::setenv("CASTLEFRONT_DATA_DIR", dir.c_str(), 1);

    // Seeds count up from 1000 and are the same for each map and difficulty, so the rows of the
    // table compare like with like.
    std::vector<Job> jobs;
    for (EnemyType d : opt.difficulties)
        for (int map : opt.maps)
            for (int s = 0; s < opt.seeds; ++s)
                jobs.push_back({map, d, static_cast<unsigned>(1000 + s)});

    std::printf("map difficulty seed | winner | length | peak blue/red | sites orders waves\n");
    std::vector<Result> results;
    std::vector<Running> running;
    size_t next = 0;
    bool failed = false;
    // Fills the free slots, then waits for the oldest match. A younger one that ends sooner keeps
    // its slot and its line in the pipe until its turn comes.
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < opt.jobs)
            running.push_back(Launch(jobs[next++], opt.minutes, opt.trace));
        // The oldest first: lines come out in the order of the jobs.
        Running run = running.front();
        running.erase(running.begin());
        Result r;
        if (!Collect(run, &r)) {
            std::fprintf(stderr, "bench_balance: the match on %d (%s, seed %u) failed\n",
                         run.job.map, Name(run.job.difficulty), run.job.seed);
            // A failed match is left out of the table and makes the exit code 1, but the other
            // matches still run.
            failed = true;
            continue;
        }
        const char* winner = r.winner == 0 ? "commander" : (r.winner == 1 ? "opponent" : "draw");
        std::printf("%d %s %u | %s | %s | %d/%d | %d %d %d\n", r.map,
                    Name(static_cast<EnemyType>(r.difficulty)), r.seed, winner,
                    Clock(r.seconds).c_str(), r.peakBlue, r.peakRed, r.sites, r.orders, r.waves);
        // Shows each line as soon as it is known, which matters when the output goes to a file or
        // a pipe.
        std::fflush(stdout);
        results.push_back(r);
    }

    std::printf(
        "\n| difficulty | matches | commander wins | draws | median match length | "
        "peak units per side (commander / opponent, median) |\n|---|---|---|---|---|---|\n");
    // Opponent wins have no column: they are the matches less the commander's wins and the draws.
    // The median length includes draws, which count with the full time limit.
    for (EnemyType d : opt.difficulties) {
        int matches = 0, wins = 0, draws = 0;
        std::vector<int> lengths, blue, red;
        for (const Result& r : results) {
            if (r.difficulty != static_cast<int>(d)) continue;
            ++matches;
            wins += r.winner == 0;
            draws += r.winner == -1;
            lengths.push_back(r.seconds);
            blue.push_back(r.peakBlue);
            red.push_back(r.peakRed);
        }
        std::printf("| %s | %d | %d | %d | %s | %d / %d |\n", Name(d), matches, wins, draws,
                    Clock(Median(lengths)).c_str(), Median(blue), Median(red));
    }
    // With an error code passed in, a folder that cannot be removed neither throws nor changes the
    // exit code.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return failed ? 1 : 0;
}
