// Tests of the application loop: what the launch delivers, message order, and quitting.
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/Path.h"
#include "platform/linux/Launch.h"
#include "support/TempDir.h"

namespace {

// Records each hook's call; quits once asked as often as `quit_after` says.
class RecordingApp : public BApplication {
public:
    // The default signature is a well-formed one, so tests that are not about signatures get an
    // application that runs.
    explicit RecordingApp(const char* signature = "application/x-vnd.kestrune.test")
        : BApplication(signature)
    {
    }

    // Counts down before it compares. With `quit_after` at 1 the first request gives 0 and is
    // granted; at 2 the first gives 1 and is refused, and the second is granted.
    bool QuitRequested() override
    {
        calls.push_back("quit?");
        return --quit_after <= 0;
    }
    void ArgvReceived(int32 argc, char** argv) override
    {
        // The array must end in a null after `argc` strings, as the one given to main does.
        // Without it the recorded text differs, and each test that compares the call fails.
        std::string call = argv[argc] == nullptr ? "argv" : "argv without its null";
        for (int32 i = 0; i < argc; ++i)
            call += std::string(" [") + argv[i] + "]";
        calls.push_back(call);
    }
    void RefsReceived(BMessage* message) override
    {
        std::string call = "refs";
        entry_ref ref;
        // The first index without a reference ends the loop, so a message that carries none is
        // recorded as a bare "refs".
        for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; ++i)
            call += " [" + std::string(BPath(&ref).Path()) + "]";
        calls.push_back(call);
        // Lets a test that launches with URIs call Run() without posting a quit itself: the loop
        // ends after the references have been recorded.
        PostMessage(B_QUIT_REQUESTED);
    }

    // Hooks append here in the order the loop calls them, so comparing the whole vector checks
    // order, number and content at once.
    std::vector<std::string> calls;
    int quit_after = 1;
};

class ApplicationTest : public testing::Test {
protected:
    // Launch arguments outlive the application object, so they are cleared here, after the test
    // body and its application are done, and no later test starts with them.
    ~ApplicationTest() override { SetLaunchArguments({}); }
};

TEST_F(ApplicationTest, PathsGoToArgvReceivedUnchanged)
{
    // The last argument is a byte that is not valid UTF-8 and must come through as it is;
    // "file:/not-a-uri" has a single slash and so counts as a path.
    SetLaunchArguments({"quessel", "a b", "-x", "file:/not-a-uri", "\xff"});
    RecordingApp app;
    // Posted before Run(), yet "argv" is expected first: what the launch delivers comes ahead of
    // messages already queued.
    app.PostMessage(B_QUIT_REQUESTED);
    app.Run();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"argv [quessel] [a b] [-x] [file:/not-a-uri] [\xff]",
                                                   "quit?"}));
}

TEST_F(ApplicationTest, ALongLaunchArrivesWholeAndInOrder)
{
    // Awkward items first: an empty string, 5000 characters in one argument, a lone newline and a
    // dash. The loop below brings the total to 3005.
    std::vector<std::string> arguments = {"quessel", "", std::string(5000, 'x'), "\n", "-"};
    for (int i = 0; i < 3000; ++i)
        arguments.push_back("p" + std::to_string(i % 7) + "/q/r/s/file" + std::to_string(i) + ".txt");
    std::string expected = "argv";
    for (const std::string& argument : arguments)
        expected += " [" + argument + "]";
    SetLaunchArguments(arguments);
    RecordingApp app;
    app.PostMessage(B_QUIT_REQUESTED);
    app.Run();
    EXPECT_EQ(app.calls, (std::vector<std::string>{expected, "quit?"}));
}

// The launch's message carries no copy of the arguments; a message posted with its own
// "argv" strings delivers those.
TEST_F(ApplicationTest, APostedArgvMessageDeliversItsOwnStrings)
{
    SetLaunchArguments({"quessel", "launched"});
    BMessage argv(B_ARGV_RECEIVED);
    argv.AddString("argv", "posted");
    argv.AddString("argv", "b");
    const BMessage empty(B_ARGV_RECEIVED);
    RecordingApp app;
    app.PostMessage(&argv);
    app.PostMessage(&empty);
    app.PostMessage(B_QUIT_REQUESTED);
    app.Run();
    // The launch's arguments come first although both messages were posted before Run(). The
    // message without strings still reaches the hook, with `argc` 0, and gives the bare "argv".
    EXPECT_EQ(app.calls, (std::vector<std::string>{"argv [quessel] [launched]", "argv [posted] [b]",
                                                   "argv", "quit?"}));
}

TEST_F(ApplicationTest, UrisGoToRefsReceivedAsOneEntryList)
{
    TempDir dir;
    // References lead to the resolved folder, so the expected paths need the temporary folder's
    // name with links resolved too.
    const std::string real = std::filesystem::canonical(dir.Path()).string();
    std::ofstream(dir / "a b.txt") << "x";
    // %20 must arrive as a space and %0A as a newline. The http URI names no local file and is
    // left out, while "new\n" gets a reference though no such file exists.
    SetLaunchArguments({"quessel", "file://" + real + "/a%20b.txt",
                        "http://example.invalid/remote.txt", "file://" + real + "/new%0A"});
    RecordingApp app;
    app.Run();
    EXPECT_EQ(app.calls, (std::vector<std::string>{
                             "refs [" + real + "/a b.txt] [" + real + "/new\n]", "quit?"}));
}

TEST_F(ApplicationTest, UrisInSeveralFoldersKeepTheirOrderAndFolders)
{
    TempDir dir;
    const std::string real = std::filesystem::canonical(dir.Path()).string();
    // "two" has to come before "two/deeper", since create_directory makes one level only.
    for (const char* folder : {"one", "two", "two/deeper"})
        std::filesystem::create_directory(dir / folder);
    // The list goes back to "one" after "two/deeper" and to "two" after the top folder, so
    // gathering entries by folder would change the order and fail. The files themselves are never
    // made.
    const std::vector<std::string> paths = {"one/a", "one/b", "two/c", "two/deeper/d",
                                            "one/e", "f",     "two/g"};
    std::vector<std::string> arguments = {"quessel"};
    std::string expected = "refs";
    for (const std::string& path : paths) {
        arguments.push_back("file://" + real + "/" + path);
        expected += " [" + real + "/" + path + "]";
    }
    SetLaunchArguments(arguments);
    RecordingApp app;
    app.Run();
    EXPECT_EQ(app.calls, (std::vector<std::string>{expected, "quit?"}));
}

TEST_F(ApplicationTest, AnyPathAmongUrisMakesThemAllArguments)
{
    // Wherever the path stands: first, last or between URIs.
    const std::vector<std::string> cases[] = {
        {"file:///tmp/x", "relative"},
        {"relative", "file:///tmp/x"},
        {"file:///tmp/x", "/tmp/y", "file:///tmp/z"},
    };
    for (const std::vector<std::string>& items : cases) {
        std::vector<std::string> arguments = {"quessel"};
        std::string expected = "argv [quessel]";
        for (const std::string& item : items) {
            arguments.push_back(item);
            expected += " [" + item + "]";
        }
        SetLaunchArguments(arguments);
        RecordingApp app;
        app.PostMessage(B_QUIT_REQUESTED);
        app.Run();
        // Only the first call matters here: a single "argv" holding each item as typed, the file
        // URIs undecoded.
        EXPECT_EQ(app.calls.front(), expected);
    }
}

TEST_F(ApplicationTest, ASchemeWithoutItsSlashesIsAPath)
{
    // A URI needs a scheme followed by "://". The scheme must start with a letter, which rules out
    // "1a", "-x" and the empty one, and may hold no space, which rules out "a b"; the others lack
    // the two slashes.
    for (const char* argument : {"mailto:x", "C:/x", "C:\\x", "a:b", "1a://x", "://x", "a b://x",
                                 "-x://y", "file:x"}) {
        SetLaunchArguments({"quessel", argument});
        RecordingApp app;
        app.PostMessage(B_QUIT_REQUESTED);
        app.Run();
        EXPECT_EQ(app.calls.front(), std::string("argv [quessel] [") + argument + "]");
    }
}

TEST_F(ApplicationTest, MessagesAreHandledInOrderUntilAQuitIsGranted)
{
    SetLaunchArguments({"quessel"});
    RecordingApp app;
    app.quit_after = 2;
    BMessage refs(B_REFS_RECEIVED);
    app.PostMessage(B_QUIT_REQUESTED);  // refused
    app.PostMessage(&refs);             // posts the quit that is granted
    app.PostMessage(B_QUIT_REQUESTED);  // never reached
    app.Run();
    // The first answer takes `quit_after` from 2 to 1 and refuses, the second from 1 to 0 and
    // grants. A third "quit?" would mean that the loop went on after a granted quit.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"quit?", "refs", "quit?"}));
}

TEST_F(ApplicationTest, IdleUntilAQuitSignal)
{
    SetLaunchArguments({"quessel"});
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // The application must exist before the signal is raised, since constructing it is what
        // keeps the signal's default action from ending the test process.
        RecordingApp app;
        raise(signal);  // caught and kept for the loop, which is not running yet
        app.Run();
        // The signal goes through QuitRequested() like a posted quit. A launch with the program's
        // name alone calls no ArgvReceived(), so nothing else is recorded.
        EXPECT_EQ(app.calls, std::vector<std::string>{"quit?"}) << signal;
    }
}

// Works through its arguments as a long job does, stopping once a quit signal has come;
// the argument "signal" raises one.
class BatchApp : public RecordingApp {
public:
    explicit BatchApp(int signal) : signal_(signal) {}

    void ArgvReceived(int32 argc, char** argv) override
    {
        // Starts at 1 to pass over the program's name, and asks about the signal before each item,
        // so the item that raised it is the last one recorded.
        for (int32 i = 1; i < argc && !QuitSignalReceived(); ++i) {
            calls.push_back(argv[i]);
            if (argv[i] == std::string("signal"))
                raise(signal_);
        }
        // Posted whether the loop ran out of items or stopped for a signal, so Run() ends either
        // way.
        PostMessage(B_QUIT_REQUESTED);
    }

private:
    int signal_;
};

TEST_F(ApplicationTest, AQuitSignalStopsAHandlerBeforeItsNextItem)
{
    SetLaunchArguments({"quessel", "a", "signal", "b", "c"});
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        BatchApp app(signal);
        // From the second round on, this also shows that a signal taken by the application before
        // does not count for a new one.
        EXPECT_FALSE(app.QuitSignalReceived());
        app.Run();
        // Both the signal and the handler's own message ask to quit, but the first request is
        // granted and ends the loop, hence one "quit?".
        EXPECT_EQ(app.calls, (std::vector<std::string>{"a", "signal", "quit?"})) << signal;
    }
}

// Each case in a process of its own, which the case must end with status 0.
class ApplicationDeathTest : public ApplicationTest {
protected:
    // In this style the child runs the test binary anew up to the EXPECT_EXIT statement rather
    // than going on from a bare fork, so code before that statement runs in the child too.
    ApplicationDeathTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ApplicationDeathTest, AQuitSignalStillPendingAtTheEndIsTaken)
{
    SetLaunchArguments({"quessel"});
    EXPECT_EXIT(
        {
            for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
                RecordingApp app;
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, signal);
                // Blocked only once the application exists, so that raise() leaves the signal
                // pending. If the destructor did not take it, it could end the child later by its
                // default action, and the status would not be 0.
                pthread_sigmask(SIG_BLOCK, &set, nullptr);
                raise(signal);  // pending as the application ends
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ApplicationDeathTest, AHandlerThatGoesOnAfterAQuitSignalIsEndedWithStatusZero)
{
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            SetLaunchArguments({"quessel", "signal", "never reached"});
            class Stuck : public BatchApp {
            public:
                Stuck() : BatchApp(SIGTERM) {}
                void ArgvReceived(int32 argc, char** argv) override
                {
                    // Returns after "signal" with a quit posted, but the loop cannot take that
                    // message while this handler is still running. Status 0 must therefore come
                    // without Run() returning, as exit(1) follows it.
                    BatchApp::ArgvReceived(argc, argv);
                    for (;;)
                        pause();  // as a handler stuck on a slow file
                }
            } app;
            app.Run();
            std::exit(1);
        },
        testing::ExitedWithCode(0), "");
    // Status 0 alone would not show that the end came soon; the time measured includes starting
    // the child.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(ApplicationDeathTest, TraceStillBufferedAfterAQuitSignalCannotHoldTheExit)
{
    // The 4000 lines of 101 bytes make 404000 bytes: they fit the 1 MiB buffer, so nothing is
    // written early, but exceed the 65536 bytes a Linux pipe holds by default. Flushing them at
    // exit would block, as the child keeps the read end open and never reads. Status 42 tells the
    // child's own exit from a failed setup, which gives 1.
    EXPECT_EXIT(
        {
            // Standard output a pipe nobody reads, with more buffered than it holds.
            int unread[2];
            if (pipe(unread) != 0 || dup2(unread[1], STDOUT_FILENO) < 0)
                std::exit(1);
            static char buffer[1 << 20];
            std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
            SetLaunchArguments({"quessel", "signal", "never reached"});
            {
                BatchApp app(SIGTERM);
                for (int i = 0; i < 4000; ++i)
                    std::printf("%0100d\n", i);
                app.Run();
            }
            alarm(5);  // the default action again: dies by the signal should exit block
            std::exit(42);
        },
        testing::ExitedWithCode(42), "");
}

TEST_F(ApplicationDeathTest, AQuitSignalTakenByAnotherThreadWakesTheLoopAtOnce)
{
    // The signal is aimed at the second thread, after 50 ms so that the loop is normally asleep by
    // then, and thus does not itself interrupt the loop's wait. Device and inode together identify
    // the file behind standard output, so 42 means it was not replaced.
    EXPECT_EXIT(
        {
            SetLaunchArguments({"quessel"});
            struct stat before;
            struct stat after;
            fstat(STDOUT_FILENO, &before);
            {
                RecordingApp app;
                // Made after the application, as GLib makes its threads: signals unblocked.
                std::thread other([] {
                    usleep(50000);
                    pthread_kill(pthread_self(), SIGTERM);
                });
                app.Run();
                other.join();
            }
            // Had the loop slept on until the grace timer, standard output would be /dev/null.
            fstat(STDOUT_FILENO, &after);
            std::exit(after.st_ino == before.st_ino && after.st_dev == before.st_dev ? 42 : 1);
        },
        testing::ExitedWithCode(42), "");
}

TEST_F(ApplicationTest, ABadSignatureNeverRuns)
{
    SetLaunchArguments({"quessel", "a"});
    // In turn: the wrong type, an empty subtype, a space in the subtype, and no slash at all.
    for (const char* signature : {"text/x-vnd.test", "application/", "application/a b", "x"}) {
        RecordingApp app(signature);
        EXPECT_EQ(app.InitCheck(), B_BAD_VALUE) << signature;
        // Must return by itself: no quit is posted, and the launch argument would have been
        // recorded had the loop delivered it.
        app.Run();
        EXPECT_TRUE(app.calls.empty()) << signature;
    }
    EXPECT_EQ(RecordingApp().InitCheck(), B_OK);
}

}  // namespace
