// The update checker against an HTTP server this test runs on the loopback address: the
// answers a server may give, one that is not there, one that never answers, and the rules
// an editor applies to the result. Nothing here leaves 127.0.0.1.
#include "halvex/state/UntrustedText.h"
#include "halvex/state/UpdateChecker.h"
#include "tests/state/StateTestSupport.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace
{
using halvex::UpdateChecker;

/** Answers GET requests from a table of paths; optionally accepts and then never answers. */
class LoopbackServer : private juce::Thread
{
public:
    // Binding port 0 lets the system pick a free port, which base() reads later; the thread starts
    // serving at once. With neverAnswer set, each connection is read and logged but kept open with
    // no reply.
    explicit LoopbackServer (bool neverAnswer = false) : juce::Thread ("loopback server"), silent (neverAnswer)
    {
        listener.createListener (0, "127.0.0.1");
        startThread();
    }

    ~LoopbackServer() override
    {
        // Order matters: the exit flag goes up first, then closing the listener makes a blocked
        // waitForNextConnection return null so run() leaves its loop, and only then does
        // stopThread wait up to five seconds.
        signalThreadShouldExit();
        listener.close();
        stopThread (5000);
    }

    // The body goes out byte for byte, so answers may hold what no juce::String would keep.
    void route (const juce::String& path, int status, const std::string& body)
    {
        // Routes may change while the server thread serves; the lock keeps this map consistent
        // with the lookup in run(). A later route for the same path replaces the earlier one.
        const std::lock_guard<std::mutex> lock (mutex);
        routes[path] = { status, body };
    }

    // Every path a test routes sits under this prefix, so the checker's page requests arrive as
    // the prefix plus the page name.
    juce::URL base() const { return juce::URL ("http://127.0.0.1:" + juce::String (listener.getBoundPort()) + "/velmora/"); }

    // Returns a copy taken under the lock, so the test thread can poll it while run() keeps
    // adding.
    juce::StringArray requests() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return seen;
    }

private:
    void run() override
    {
        // Silent-mode connections stay open until run() returns and this vector is destroyed,
        // which closes them all and lets any hanging request fail.
        std::vector<std::unique_ptr<juce::StreamingSocket>> held;

        while (! threadShouldExit())
        {
            std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());
            // Null means the listener was closed or failed, which is how the destructor ends this
            // loop.
            if (client == nullptr)
                break;

            juce::String request;
            char buffer[1024];
            // Reads until the blank line that ends the headers, giving up if the socket stays idle
            // for two seconds or reports an error or end of stream; a request body is never read.
            while (! request.contains ("\r\n\r\n") && client->waitUntilReady (true, 2000) == 1)
            {
                const auto n = client->read (buffer, sizeof (buffer), false);
                if (n <= 0)
                    break;
                request += juce::String::fromUTF8 (buffer, n);
            }

            // The path is the second token of the request line, e.g. "GET /velmora/lastVersion.php
            // HTTP/1.1" gives "/velmora/lastVersion.php"; a query string would stay part of it.
            const auto path = request.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf (" ", false, false);
            // Unrouted paths get a 404 with an HTML body, like a web server's error page.
            std::pair<int, std::string> answer { 404, "<html>Sorry, the page you're looking for is not available.</html>" };
            {
                const std::lock_guard<std::mutex> lock (mutex);
                // The path is logged before the silent check, so a hanging request still shows in
                // requests(); tests poll that to know a request reached the server.
                seen.add (path);
                if (const auto found = routes.find (path); found != routes.end())
                    answer = found->second;
            }

            if (silent)
            {
                held.push_back (std::move (client));
                continue;
            }

            const auto& body = answer.second;
            // The status text is " OK" for 200 and " Not Found" for anything else, so a 404 route
            // yields "HTTP/1.1 404 Not Found". Content-Length is the body's byte count, and
            // Connection: close tells the client nothing more comes on this socket.
            const auto head = "HTTP/1.1 " + std::to_string (answer.first) + (answer.first == 200 ? " OK" : " Not Found")
                              + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string (body.size())
                              + "\r\nConnection: close\r\n\r\n";
            client->write (head.data(), (int) head.size());
            // The client socket is destroyed at the end of this iteration, closing the connection
            // after the body.
            client->write (body.data(), (int) body.size());
        }
    }

    juce::StreamingSocket listener;
    const bool silent;
    // Mutable so the const requests() can lock it.
    mutable std::mutex mutex;
    std::map<juce::String, std::pair<int, std::string>> routes;
    // Every requested path in arrival order, including unrouted and silent ones.
    juce::StringArray seen;
};

// Counts each callback and keeps the last values; date starts at -1 so a test can tell a reported
// 0 from no report.
struct Results : UpdateChecker::Listener
{
    int versions = 0, changeLogs = 0;
    bool newer = false;
    juce::int64 date = -1;
    juce::String changeLog;

    void versionChecked (UpdateChecker&, bool isNewer, juce::int64 releaseDate) override
    {
        ++versions;
        newer = isNewer;
        date = releaseDate;
    }
    void changeLogReceived (UpdateChecker&, const juce::String& text) override
    {
        ++changeLogs;
        changeLog = text;
    }
};

/** Waits (boundedly) until every request thread in the process has ended. */
bool allRequestThreadsEnded()
{
    // Polls every 10 ms for up to 1000 rounds, about ten seconds, then returns the final check, so
    // a timeout shows as false instead of hanging. The count is static, so it includes requests
    // left behind by checkers already destroyed.
    for (int i = 0; i < 1000 && UpdateChecker::getNumThreadsRunning() > 0; ++i)
        juce::Thread::sleep (10);
    return UpdateChecker::getNumThreadsRunning() == 0;
}

class UpdateCheck : public StateTest
{
protected:
    // setenv with overwrite set replaces any proxy exclusion already in the environment; both
    // spellings are set because HTTP clients differ in which one they read.
    void SetUp() override
    {
        // Loopback only, whatever proxy the machine is configured with.
        setenv ("no_proxy", "*", 1);
        setenv ("NO_PROXY", "*", 1);
    }

    // Every request ends on its own once its checker and server are gone; none is left
    // running into the next test (or the end of the process).
    void TearDown() override { EXPECT_TRUE (allRequestThreadsEnded()); }

    /** Runs one request and delivers its result here (this is the message thread). */
    static void runOnce (UpdateChecker& checker)
    {
        // start() runs the request on its own thread, and waitForRequest blocks up to 20 s for it
        // to finish. handleUpdateNowIfNeeded then delivers the result to listeners on this thread,
        // so checks right after runOnce see it. An ASSERT failing here only returns from this
        // helper, not from the test.
        checker.start();
        ASSERT_TRUE (checker.waitForRequest (20000));
        checker.handleUpdateNowIfNeeded();
    }
};

TEST (UpdateVersion, ScoresReleasesAboveTheirBetas)
{
    struct Case
    {
        const char* text;
        int score;
    };
    // In these cases a release adds 99 and a beta adds its number, so "1.1.0 beta 3" (11003) sorts
    // below 1.1.0 (11099) and "1.1.1beta1" (11101) above it. Empty or non-numeric text scores like
    // a release with every part 0.
    const Case cases[] {
        { "1.1.0", 11099 }, { "1.1.0 beta 3", 11003 }, { "1.1.1beta1", 11101 }, { "2", 20099 }, { "", 99 }, { "x.y", 99 }
    };

    for (const auto& c : cases)
        EXPECT_EQ (UpdateChecker::Version::parse (c.text).score(), c.score) << c.text;

    // A key given twice keeps its last value, and a double-quoted value may hold ';' and ':'
    // without being split, with its quotes removed.
    const auto answer = UpdateChecker::parseAnswer ("macVersion:1.0.0;macReleaseDate:5;note:\"a;b:c\";macVersion:1.2.0");
    EXPECT_EQ (answer["macVersion"], "1.2.0");
    EXPECT_EQ (answer["note"], "a;b:c");
}

TEST (UntrustedText, OnlyWellFormedUtf8BecomesAString)
{
    struct Case
    {
        const char* bytes;
        bool wellFormed;
    };
    const Case cases[] {
        { "macVersion:1.2.0", true },
        { "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8", true },
        { "\xc0\x80", false },         // overlong NUL
        { "\xe0\x80\xaf", false },     // overlong '/'
        { "\xed\xa0\x80", false },     // a surrogate
        { "\xf4\x90\x80\x80", false }, // past U+10FFFF
        { "\xe9", false },             // a lone lead byte
        { "ab\xe2\x82", false },       // cut off at the end
        { "\x89\x89", false },         // continuation bytes alone
        { "\xf8\x88\x80\x80\x80", false },
    };
    for (const auto& c : cases)
    {
        // strlen stops at the first zero byte, so a NUL inside cannot be tested this way; the
        // explicit three-byte call below covers it.
        const auto size = std::strlen (c.bytes);
        EXPECT_EQ (halvex::UntrustedText::isWellFormedUtf8 (c.bytes, size), c.wellFormed) << c.bytes;
        // fromUtf8 must give an empty string exactly when the validator refuses the bytes, so
        // rejected input never becomes part of a juce::String.
        EXPECT_EQ (halvex::UntrustedText::fromUtf8 (c.bytes, size).isEmpty(), ! c.wellFormed) << c.bytes;
    }
    // The length 3 includes the zero byte between 'a' and 'b', which strict validation refuses.
    EXPECT_FALSE (halvex::UntrustedText::isWellFormedUtf8 ("a\0b", 3)) << "NUL inside";
}

TEST_F (UpdateCheck, ReportsOnlyAStrictlyNewerVersion)
{
    struct Case
    {
        const char* name;
        int status;
        const char* answer;
        bool newer;
        juce::int64 date;
    };
    // The checker runs as 1.1.0 and, per these cases, reads only macVersion and macReleaseDate.
    // The date is reported whether or not the version is newer, as "no macVersion" still reports
    // 12, and missing fields give false and 0.
    const Case cases[] {
        { "newer", 200, "macVersion:1.2.0;macReleaseDate:0", true, 0 },
        { "newer with date", 200, "winVersion:9.9.9;macVersion:1.1.1;macReleaseDate:1765400000000", true, 1765400000000 },
        { "equal", 200, "macVersion:1.1.0;macReleaseDate:7", false, 7 },
        { "older", 200, "macVersion:1.0.9", false, 0 },
        { "beta of the next", 200, "macVersion:1.1.1 beta 2", true, 0 },
        { "beta of this one", 200, "macVersion:1.1.0 beta 9", false, 0 },
        { "no macVersion", 200, "winVersion:3.0.0;macReleaseDate:12", false, 12 },
        { "garbage", 200, "\x01\x02<<;;:::;\"", false, 0 },
        // Not well-formed UTF-8 (an overlong NUL): the whole answer is refused.
        { "malformed UTF-8", 200, "macVersion:9.9.9;note:\xc0\x80", false, 0 },
        { "missing page", 404, "the page you're looking for is not available", false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh server per case, so requests() holds only this case's path; the final
        // expectation shows that each check makes exactly one request, even one answered with 404.
        LoopbackServer server;
        server.route ("/velmora/lastVersion.php", c.status, c.answer);

        UpdateChecker checker (server.base(), "1.1.0");
        Results results;
        checker.addListener (&results);
        runOnce (checker);

        EXPECT_EQ (results.versions, 1);
        EXPECT_EQ (results.newer, c.newer);
        EXPECT_EQ (results.date, c.date);
        EXPECT_EQ (server.requests(), juce::StringArray ("/velmora/lastVersion.php"));
    }
}

TEST_F (UpdateCheck, ChangeLogAndTheMissingPage)
{
    LoopbackServer server;
    server.route ("/velmora/changeLogMac.php", 200, "1.2.0: smoother Rand mode");

    UpdateChecker checker (server.base(), "1.1.0");
    Results results;
    checker.addListener (&results);
    // Change-log mode switches the request to the change-log page; the check after the run shows
    // that the mode resets itself after one request.
    checker.setChangeLogMode (true);
    runOnce (checker);
    EXPECT_EQ (results.changeLog, "1.2.0: smoother Rand mode");
    EXPECT_FALSE (checker.isChangeLogMode()) << "back to version requests";

    // Routing the same path again replaces the 200 answer. A 404 still counts as a change-log
    // delivery, with empty text, so the error page's body never reaches listeners.
    server.route ("/velmora/changeLogMac.php", 404, "Oops: the page you're looking for is not available");
    checker.setChangeLogMode (true);
    runOnce (checker);
    EXPECT_EQ (results.changeLogs, 2);
    EXPECT_EQ (results.changeLog, "");
}

TEST_F (UpdateCheck, NoServerMeansNothingNewer)
{
    int port = 0;
    {
        // The socket binds a free port and closes at the end of this block, leaving a port with no
        // listener, so the connection is refused.
        juce::StreamingSocket closed;
        closed.createListener (0, "127.0.0.1");
        port = closed.getBoundPort();
    }

    UpdateChecker checker (juce::URL ("http://127.0.0.1:" + juce::String (port) + "/"), "1.1.0");
    Results results;
    checker.addListener (&results);
    runOnce (checker);
    // A failed connection still reports exactly once, as not newer.
    EXPECT_EQ (results.versions, 1);
    EXPECT_FALSE (results.newer);
}

TEST_F (UpdateCheck, StoppingAHangingRequestReturnsPromptlyAndReportsNothing)
{
    LoopbackServer server (true);
    auto checker = std::make_unique<UpdateChecker> (server.base(), "1.1.0");
    Results results;
    checker->addListener (&results);
    checker->start();

    // Wait until the request is at the server, then stop while it waits for an answer.
    for (int i = 0; i < 400 && server.requests().isEmpty(); ++i)
        juce::Thread::sleep (10);
    ASSERT_EQ (server.requests().size(), 1);

    const auto started = juce::Time::getMillisecondCounterHiRes();
    checker->stop();
    const auto stopMs = juce::Time::getMillisecondCounterHiRes() - started;
    // Generous bound: the point is that it does not wait for the server.
    EXPECT_LT (stopMs, 1000.0);
    // RecordProperty puts the time into gtest's output for inspection; it does not affect the
    // result.
    RecordProperty ("stopMs", juce::String (stopMs, 1).toStdString());

    // A delivery attempt after stop(), and then destruction, must report nothing: versions stays
    // 0.
    checker->handleUpdateNowIfNeeded();
    checker.reset();
    EXPECT_EQ (results.versions, 0);
}

// An editor closing while a request hangs: its checker must let go at once, whatever the
// network does, and the request it leaves behind must end on its own without touching it.
TEST_F (UpdateCheck, DestroyingTheCheckerNeverWaitsForAHangingRequest)
{
    // Starting from zero request threads means the final count can only come from this test's
    // requests.
    ASSERT_TRUE (allRequestThreadsEnded());
    auto server = std::make_unique<LoopbackServer> (true);
    Results results;

    // One server and one listener serve both modes; each round waits for its own new request by
    // comparing against the count taken before it.
    for (const bool changeLog : { false, true })
    {
        SCOPED_TRACE (changeLog ? "change log" : "version");
        const auto before = server->requests().size();
        auto checker = std::make_unique<UpdateChecker> (server->base(), "1.1.0");
        checker->addListener (&results);
        checker->setChangeLogMode (changeLog);
        checker->start();

        for (int i = 0; i < 400 && server->requests().size() == before; ++i)
            juce::Thread::sleep (10);
        ASSERT_EQ (server->requests().size(), before + 1);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        // Destroying the checker while its request hangs must take under 100 ms; the request
        // thread is left to end by itself.
        checker.reset();
        const auto destroyMs = juce::Time::getMillisecondCounterHiRes() - started;
        EXPECT_LT (destroyMs, 100.0);
        RecordProperty (changeLog ? "destroyChangeLogMs" : "destroyVersionMs", juce::String (destroyMs, 1).toStdString());
    }

    // The requests end once the server lets go of them, and report to nobody.
    server.reset();
    // Destroying the server closes its held sockets, so each hanging request fails and its thread
    // ends.
    EXPECT_TRUE (allRequestThreadsEnded());
    // results outlives every checker, so any late callback would be counted here; zero shows the
    // abandoned requests reported to no one.
    EXPECT_EQ (results.versions + results.changeLogs, 0);
}

TEST_F (UpdateCheck, StartingAgainNeverWaitsForTheEarlierRequest)
{
    ASSERT_TRUE (allRequestThreadsEnded());
    auto server = std::make_unique<LoopbackServer> (true);
    Results results;
    {
        UpdateChecker checker (server->base(), "1.1.0");
        checker.addListener (&results);
        checker.setChangeLogMode (true);
        checker.start();
        for (int i = 0; i < 400 && server->requests().isEmpty(); ++i)
            juce::Thread::sleep (10);
        ASSERT_EQ (server->requests().size(), 1);

        const auto started = juce::Time::getMillisecondCounterHiRes();
        checker.setChangeLogMode (true);
        // A second start while the first change-log request hangs must return at once and leave a
        // new request running; the earlier one is abandoned, not waited for.
        checker.start();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 100.0);
        EXPECT_TRUE (checker.isRunning());

        for (int i = 0; i < 400 && server->requests().size() < 2; ++i)
            juce::Thread::sleep (10);
        // Two logged paths show that the second start sent a new request instead of reusing the
        // hanging one.
        EXPECT_EQ (server->requests().size(), 2);
    }

    // The checker is already gone here; destroying the server frees both hanging requests, and
    // neither reports a change log.
    server.reset();
    EXPECT_TRUE (allRequestThreadsEnded());
    EXPECT_EQ (results.changeLogs, 0);
}

// The editor gets its checker from the processor; loading the plug-in asks nothing.
TEST_F (UpdateCheck, TheProcessorHandsOutACheckerForItsServerAndStartsNone)
{
    ASSERT_TRUE (allRequestThreadsEnded());
    const auto p = makeInstance();
    // Creating the processor starts no request.
    EXPECT_EQ (UpdateChecker::getNumThreadsRunning(), 0);

    // The processor hands out a checker for its server address and version text but does not start
    // it, as the thread counts before and after show.
    const auto checker = p->createUpdateChecker();
    ASSERT_NE (checker, nullptr);
    EXPECT_FALSE (p->getUpdateServerAddress().isEmpty());
    // As text: JUCE's URL comparison hands memcmp a null pointer for empty POST data.
    EXPECT_EQ (checker->getBaseAddress().toString (true), p->getUpdateServerAddress().toString (true));
    // Versions are compared through score(), the only view of Version this test uses.
    EXPECT_EQ (checker->getCurrentVersion().score(), UpdateChecker::Version::parse (p->getVersionText()).score());
    EXPECT_FALSE (checker->isRunning());
    EXPECT_EQ (UpdateChecker::getNumThreadsRunning(), 0);
}

TEST_F (UpdateCheck, EditorRulesForWhenToAsk)
{
    juce::PropertiesFile prefs (folders.getRoot().getChildFile ("p.settings"), juce::PropertiesFile::Options());
    // The cases put the last check exactly one interval ago (due) or one millisecond less (not
    // due).
    const juce::int64 now = 1765400000000, day = UpdateChecker::checkIntervalMs;

    struct Case
    {
        const char* startup;
        juce::int64 lastCheck;
        bool due;
    };
    // Among these values only an absent setting and exactly "1" can make a check due; "0", "true"
    // and "yes" never do, even with the last check at 0.
    const Case cases[] {
        { nullptr, 0, true }, { "1", now - day, true }, { "1", now - day + 1, false },
        { "0", 0, false },    { "true", 0, false },     { "yes", 0, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.startup != nullptr ? c.startup : "(absent)") + " " + juce::String (c.lastCheck));
        // For the absent case the key is removed rather than set empty, so the default for a
        // missing key is what gets tested.
        if (c.startup != nullptr)
            prefs.setValue ("checkVersionOnStartup", c.startup);
        else
            prefs.removeValue ("checkVersionOnStartup");
        prefs.setValue ("lastVersionCheck", juce::String (c.lastCheck));
        EXPECT_EQ (UpdateChecker::isCheckDue (&prefs, now), c.due);
    }
}

TEST_F (UpdateCheck, EditorRulesForFetchingTheChangeLog)
{
    LoopbackServer server;
    server.route ("/velmora/changeLogMac.php", 200, "notes");
    juce::PropertiesFile prefs (folders.getRoot().getChildFile ("p.settings"), juce::PropertiesFile::Options());
    const juce::int64 now = 1765400000000, day = UpdateChecker::checkIntervalMs;

    struct Case
    {
        const char* name;
        bool newer;
        juce::int64 release;
        juce::int64 lastChangeLog;
        bool fetches;
    };
    // A newer version released half a day ago fetches the log even if one was fetched a
    // millisecond ago. An older release fetches only when the last fetch is eight days old, not
    // three. Nothing newer never fetches.
    const Case cases[] {
        { "fresh release", true, now - day / 2, now - 1, true },
        { "old release, log a week old", true, 0, now - 8 * day, true },
        { "old release, recent log", true, 0, now - 3 * day, false },
        { "nothing newer", false, now, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        prefs.setValue ("lastChangeLogTime", juce::String (c.lastChangeLog));
        // Clearing lastVersionCheck first lets the check below prove that handleVersionAnswer
        // writes it in every case, even when no log is fetched.
        prefs.removeValue ("lastVersionCheck");
        const auto before = server.requests().size();

        UpdateChecker checker (server.base(), "1.1.0");
        Results results;
        checker.addListener (&results);
        // The caller supplies the prefs and the current time, so the rules run without a real
        // version request; when they call for it, a change-log request goes out, which the route
        // answers with "notes".
        checker.handleVersionAnswer (&prefs, c.newer, c.release, now);
        // waitForRequest must also succeed when nothing was started, so the no-fetch cases pass
        // straight through.
        ASSERT_TRUE (checker.waitForRequest (20000));
        checker.handleUpdateNowIfNeeded();

        EXPECT_EQ (prefs.getValue ("lastVersionCheck"), juce::String (now));
        EXPECT_EQ (server.requests().size() - before, c.fetches ? 1 : 0);
        EXPECT_EQ (results.changeLog, c.fetches ? "notes" : "");
        // lastChangeLogTime moves to now only when a log was fetched; otherwise the stored value
        // stays as it was.
        EXPECT_EQ (prefs.getValue ("lastChangeLogTime"), juce::String (c.fetches ? now : c.lastChangeLog));
    }
}

} // namespace
