#include "halvex/state/UpdateChecker.h"

#include "halvex/state/UntrustedText.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace halvex
{

UpdateChecker::Version UpdateChecker::Version::parse (const juce::String& text)
{
    Version v;
    auto numbers = text;

    if (text.contains ("beta"))
    {
        v.beta = true;
        v.betaNumber = text.fromFirstOccurrenceOf ("beta", false, false).trim().getIntValue();
        numbers = text.upToFirstOccurrenceOf ("beta", false, false);
    }

    const auto pieces = juce::StringArray::fromTokens (numbers.trim(), ".", {});
    v.major = pieces[0].getIntValue();
    v.minor = pieces[1].getIntValue();
    v.patch = pieces[2].getIntValue();

    // The answer comes from the network: numbers past these would overflow score(), and a
    // beta numbered 99 or more would rank with or above its release.
    v.major = juce::jlimit (0, 99999, v.major);
    v.minor = juce::jlimit (0, 99999, v.minor);
    v.patch = juce::jlimit (0, 99999, v.patch);
    if (v.beta)
        v.betaNumber = juce::jlimit (0, 98, v.betaNumber);
    return v;
}

namespace
{
    std::atomic<int> threadsRunning { 0 };

    // An editor opened and closed at once costs no request.
    constexpr auto versionGracePeriod = std::chrono::milliseconds (245);

    // The longest answer read: the version pairs are a few dozen bytes, a change log a page.
    constexpr int maxAnswerBytes = 1 << 20;
} // namespace

/** What a request's thread shares with its checker. The thread owns one reference, the
    checker another until it lets go; whichever is last frees it. */
struct UpdateChecker::Request
{
    Request (UpdateChecker& checker, const juce::URL& base, bool changeLog)
        : baseAddress (base), wantsChangeLog (changeLog), owner (&checker)
    {
    }

    const juce::URL baseAddress;
    const bool wantsChangeLog;

    std::mutex lock;
    std::condition_variable changed;
    UpdateChecker* owner;                         // guarded by lock; null once the checker lets go
    bool cancelled = false, finished = false;     // guarded by lock
    std::unique_ptr<juce::WebInputStream> stream; // guarded by lock; gone before finished is set
    int cancellers = 0;                           // guarded by lock: threads inside stream->cancel()

    // Written by the request's thread before it sets finished.
    bool answered = false;
    juce::String answer;
};

void UpdateChecker::runRequest (Request& r)
{
    juce::WebInputStream* stream = nullptr;
    {
        std::unique_lock<std::mutex> lock (r.lock);

        if (! r.wantsChangeLog)
            r.changed.wait_for (lock, versionGracePeriod, [&r] { return r.cancelled; });

        if (! r.cancelled)
        {
            r.stream = std::make_unique<juce::WebInputStream> (
                r.baseAddress.getChildURL (r.wantsChangeLog ? "changeLogMac.php" : "lastVersion.php"), false);
            stream = r.stream.get();
        }
    }

    auto isCancelled = [&r]
    {
        const std::lock_guard<std::mutex> lock (r.lock);
        return r.cancelled;
    };

    juce::String answer;
    const bool answered = stream != nullptr && stream->connect (nullptr) && ! isCancelled();

    // Anything longer than a page, or not well-formed UTF-8, is no answer.
    if (answered)
    {
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes, maxAnswerBytes + 1);
        if (bytes.getSize() <= (size_t) maxAnswerBytes)
            answer = UntrustedText::fromUtf8 (bytes.getData(), bytes.getSize());
    }

    // The transfer ends here, before anyone hears the request has finished: whoever waits for
    // that (a test, a process about to exit) finds no libcurl work still going on.
    std::unique_ptr<juce::WebInputStream> done;
    {
        std::unique_lock<std::mutex> lock (r.lock);
        r.changed.wait (lock, [&r] { return r.cancellers == 0; });
        done = std::move (r.stream);
    }
    done.reset();

    {
        const std::lock_guard<std::mutex> lock (r.lock);
        r.answered = answered;
        r.answer = answer;
        r.finished = true;

        // Under the lock: the checker may be letting go on the message thread right now.
        if (! r.cancelled && r.owner != nullptr)
            r.owner->triggerAsyncUpdate();
    }

    r.changed.notify_all();
}

void UpdateChecker::cancelTransfer (const std::shared_ptr<Request>& r)
{
    // WebInputStream::cancel waits for a lock its transfer holds while inside libcurl, for as
    // long as a stalled lookup or connection lasts: it is called on a thread of its own, and
    // the request's thread keeps the stream until that call has returned.
    ++threadsRunning;

    try
    {
        std::thread (
            [kept = r]() mutable
            {
                juce::WebInputStream* stream = nullptr;
                {
                    const std::lock_guard<std::mutex> lock (kept->lock);
                    stream = kept->stream.get();
                    kept->cancellers += stream != nullptr ? 1 : 0;
                }

                if (stream != nullptr)
                {
                    stream->cancel();
                    {
                        const std::lock_guard<std::mutex> lock (kept->lock);
                        --kept->cancellers;
                    }
                    kept->changed.notify_all();
                }

                kept.reset();
                --threadsRunning;
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread to spare: the transfer ends when the network gives up.
        --threadsRunning;
    }
}

int UpdateChecker::getNumThreadsRunning() noexcept { return threadsRunning.load(); }

UpdateChecker::UpdateChecker (const juce::URL& base, const juce::String& currentVersion)
    : baseAddress (base), current (Version::parse (currentVersion))
{
}

UpdateChecker::~UpdateChecker()
{
    stop();
    cancelPendingUpdate();
}

void UpdateChecker::start()
{
    stop (0);

    auto next = std::make_shared<Request> (*this, baseAddress, changeLogMode.load());
    ++threadsRunning;

    try
    {
        std::thread (
            [next]() mutable
            {
                juce::Thread::setCurrentThreadName ("Web Updater");
                runRequest (*next);
                next.reset();
                --threadsRunning;
            })
            .detach();
    }
    catch (const std::system_error&)
    {
        --threadsRunning;
        return;
    }

    request = std::move (next);
}

bool UpdateChecker::stop (int timeoutMs)
{
    const auto r = std::move (request);

    if (r == nullptr)
        return true;

    bool transferRunning = false;
    {
        const std::lock_guard<std::mutex> lock (r->lock);
        r->cancelled = true;
        r->owner = nullptr;
        transferRunning = r->stream != nullptr && ! r->finished;
    }
    r->changed.notify_all();

    // A result announced before the lock above is dropped here; none can follow it.
    cancelPendingUpdate();

    if (transferRunning)
        cancelTransfer (r);

    std::unique_lock<std::mutex> lock (r->lock);
    return r->changed.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [&r] { return r->finished; });
}

bool UpdateChecker::isRunning() const
{
    if (request == nullptr)
        return false;

    const std::lock_guard<std::mutex> lock (request->lock);
    return ! request->finished;
}

bool UpdateChecker::waitForRequest (int timeoutMs)
{
    if (request == nullptr)
        return true;

    std::unique_lock<std::mutex> lock (request->lock);
    return request->changed.wait_for (lock, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [this] { return request->finished; });
}

juce::StringPairArray UpdateChecker::parseAnswer (const juce::String& answer)
{
    juce::StringPairArray values;
    juce::StringArray tokens;
    tokens.addTokens (answer, ";", "\"");

    for (const auto& token : tokens)
    {
        if (! token.containsChar (':'))
            continue;

        const auto key = token.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = token.fromFirstOccurrenceOf (":", false, false).trim().unquoted();
        values.set (key, value);
    }

    return values;
}

void UpdateChecker::handleAsyncUpdate()
{
    const auto r = request;

    if (r == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> lock (r->lock);
        if (! r->finished || r->cancelled)
            return;
    }

    if (r->wantsChangeLog)
    {
        changeLogMode = false;
        changeLog = r->answer.contains (missingPageText) ? juce::String() : r->answer;
        const auto text = changeLog;
        listeners.call ([&] (Listener& l) { l.changeLogReceived (*this, text); });
    }
    else
    {
        if (r->answered)
        {
            const auto values = parseAnswer (r->answer);
            latest = Version::parse (values.getValue ("macVersion", "0.0.0"));
            releaseDate = values.getValue ("macReleaseDate", "0").getLargeIntValue();
        }

        newerAvailable = current.score() < latest.score();
        const auto newer = newerAvailable;
        const auto date = releaseDate;
        listeners.call ([&] (Listener& l) { l.versionChecked (*this, newer, date); });
    }
}

bool UpdateChecker::isCheckDue (juce::PropertiesFile* preferences, juce::int64 nowMs)
{
    if (preferences == nullptr)
        return false;

    if (preferences->getValue ("checkVersionOnStartup", "1") != "1")
        return false;

    return nowMs - preferences->getValue ("lastVersionCheck").getLargeIntValue() >= checkIntervalMs;
}

void UpdateChecker::handleVersionAnswer (juce::PropertiesFile* preferences, bool newer, juce::int64 releaseDateMs, juce::int64 nowMs)
{
    const auto lastChangeLog = preferences != nullptr ? preferences->getValue ("lastChangeLogTime").getLargeIntValue() : 0;

    if (newer && (nowMs < releaseDateMs + checkIntervalMs || lastChangeLog + changeLogIntervalMs < nowMs))
    {
        if (preferences != nullptr)
            preferences->setValue ("lastChangeLogTime", juce::String (nowMs));

        stop();
        setChangeLogMode (true);
        start();
    }

    if (preferences != nullptr)
        preferences->setValue ("lastVersionCheck", juce::String (nowMs));
}

} // namespace halvex
