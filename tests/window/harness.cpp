// SPDX-License-Identifier: MIT
#include "harness.h"

#include <fcntl.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Starts the launcher as a separate process on a virtual X display and checks it from outside,
// through its exit status, output, pictures and window properties. main brings up Xvfb and puts
// its number in DISPLAY before the tests run, because both the launched programs and the harness's
// own X connection take the display from the environment. A launch then goes one of two ways: run
// waits for the process to end and returns its outcome, while RunningLauncher leaves it running so
// that a test can capture, click and press keys. The fixture gives each test a folder of its own
// and fills in launches that work there.
extern char** environ;

namespace harness {

// The first matching key in the section wins, and names are compared with their case. The line is
// split at its first '=', so "k = a=b" gives "a=b". A missing key and a key with nothing after the
// '=' both give an empty string, so a caller cannot tell them apart. Keys above the first header
// belong to the section named "".
std::string ini_value(const std::string& text, const std::string& section, const std::string& key) {
    auto trim = [](std::string s) {
        // '\r' is in the set because getline removes just the '\n', which would leave files with
        // CRLF line ends with a stray character after each value.
        const size_t first = s.find_first_not_of(" \t\r");
        if (first == std::string::npos) return std::string();
        return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
    };
    std::istringstream in(text);
    std::string line, current;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            current = trim(t.substr(1, t.size() - 2));
        } else if (current == section && t.find('=') != std::string::npos &&
                   trim(t.substr(0, t.find('='))) == key) {
            return trim(t.substr(t.find('=') + 1));
        }
    }
    return "";
}

// Packs a pixel with red in the top byte and alpha in the lowest, so opaque red is 0xff0000ff. The
// coordinates are not checked: x must be in 0..width-1 and y in 0..height-1.
uint32_t Image::pixel(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// The rectangle is half open: x1 and y1 lie outside it, so 0, 0, width, height covers the whole
// image and an empty range counts 0. The match is exact, alpha included.
int Image::count(uint32_t colour, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += pixel(x, y) == colour;
    return n;
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    // Starting at bit 8 leaves alpha out, so blue, green and red are compared in turn. Each may
    // differ by up to and including the tolerance: with 3, 0x10 is near 0x13 but not 0x14.
    for (int shift = 8; shift < 32; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xff), cb = static_cast<int>((b >> shift) & 0xff);
        if (std::abs(ca - cb) > tolerance) return false;
    }
    return true;
}

int Image::count_near(uint32_t colour, int x0, int y0, int x1, int y1, int tolerance) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += near(pixel(x, y), colour, tolerance);
    return n;
}

// Width, height and pixels are filled in after the whole file has been decoded, so a missing or
// damaged file gives the image just as it was constructed, never a half-read one.
Image load_png(const fs::path& path) {
    Image image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    // Set between the two read calls: it makes libpng convert any kind of PNG to four bytes a
    // pixel, and PNG_IMAGE_SIZE below works out the buffer from it.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) return image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba = std::move(pixels);
    return image;
}

fs::path bin_dir() { return QUORVEX_BIN_DIR; }

std::string held_for(char c, double seconds) {
    // Down from the first frame of the `*c` slot to the release, half-way through the last.
    const int frames = static_cast<int>(std::ceil(seconds * 60.0));
    int pauses = 0;
    while ((pauses + 1) * 4 + 2 < frames) ++pauses;
    return std::string("*") + c + std::string(static_cast<size_t>(pauses), '.') + c;
}
fs::path launcher_in_build() { return bin_dir() / "quorvex-launcher"; }

void make_rom_set(const fs::path& folder, const std::string& variant) {
    std::string cmd = "'" + (bin_dir() / "make_rom_set").string() + "' '" + folder.string() + "'";
    if (!variant.empty()) cmd += " '" + variant + "'";
    // ASSERT_EQ returns from this function alone, so after a failure the calling test goes on
    // unless it checks for one itself. The tool's error output stays visible, since just its
    // standard output is discarded.
    ASSERT_EQ(std::system((cmd + " >/dev/null").c_str()), 0) << cmd;
}

// Reading ends at the first record that does not parse, and the records before it are kept. A file
// that cannot be opened gives an empty list.
std::vector<ProbeLine> read_probe_log(const fs::path& path) {
    std::vector<ProbeLine> lines;
    std::ifstream in(path);
    ProbeLine line;
    while (in >> line.time >> line.allocations >> line.cpu_ns >> line.waits) lines.push_back(line);
    return lines;
}

namespace {

// Starts the launch with standard output and error going to out_fd; 0 when it cannot start.
pid_t spawn(const Launch& launch, int out_fd) {
    // A map keeps one entry for each name. The inherited environment goes in first, then the
    // removals, then the launch's own values, so a name in both unset_env and env ends up set.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) env[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
    }
    for (const auto& name : launch.unset_env) env.erase(name);
    for (const auto& [k, v] : launch.env) env[k] = v;
    std::vector<std::string> env_strings;
    for (const auto& [k, v] : env) env_strings.push_back(k + "=" + v);
    // Pointers are taken once env_strings is complete; a later push_back could move the strings
    // and leave envp pointing at freed memory. argv below is built in the same order for the same
    // reason.
    std::vector<char*> envp;
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);

    const fs::path program = launch.program.empty() ? launcher_in_build() : launch.program;
    std::vector<std::string> argv_strings{program.string()};
    argv_strings.insert(argv_strings.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv;
    for (auto& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    // The child carries these out in the order they are added, before the program is loaded, so a
    // relative program path is looked up from working_dir.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!launch.working_dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.working_dir.c_str());
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself instead of setting errno.
    if (err != 0) {
        ADD_FAILURE() << "could not start " << program << ": " << std::strerror(err);
        return 0;
    }
    return pid;
}

// Follows the shell's convention for a process ended by a signal: SIGKILL, number 9, gives 137.
int exit_status(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Output goes to a temporary file and not a pipe, so a launcher that prints a lot cannot block on
// a full pipe while this function is waiting for it to end.
Outcome run(const Launch& launch) {
    char out_template[] = "/tmp/launcher-output-XXXXXX";
    const int out_fd = mkstemp(out_template);
    Outcome result;
    if (const pid_t pid = spawn(launch, out_fd)) {
        int status = 0;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(launch.timeout_seconds);
        // Woken by the end itself where the kernel gives a descriptor for the process, else
        // looked at every 20 ms.
        const int ended = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        // With WNOHANG, 0 means the process is still running. The call that sees it end also
        // collects its status, so it is not waited for again.
        while (waitpid(pid, &status, WNOHANG) == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the launcher did not end within " << launch.timeout_seconds << " s";
                break;
            }
            if (ended >= 0) {
                pollfd p{ended, POLLIN, 0};
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
                // The cast to milliseconds rounds down, so with 0.4 ms left the wait would be 0
                // and the loop would spin; the added 1 carries it past the deadline. The cap of
                // 1000 also keeps the value within an int.
                poll(&p, 1, static_cast<int>(std::min<long long>(left + 1, 1000)));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        if (ended >= 0) close(ended);
        result.status = exit_status(status);
    }
    // Opened afresh by name because the child wrote through a copy of out_fd, which shares its
    // file position: reading from out_fd would begin at the end of the output.
    std::ifstream in(out_template, std::ios::binary);
    result.output.assign(std::istreambuf_iterator<char>(in), {});
    close(out_fd);
    unlink(out_template);
    return result;
}

namespace {

// A window can vanish between listing the tree and asking for its name; Xlib's default
// handler would end the whole test program for that.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Returns without waiting for the window to appear, so early calls may not find it; capture_when
// is the way to wait. A failed connection leaves display null, which the other methods check
// before using it.
RunningLauncher::RunningLauncher(const Launch& launch) {
    const int out_fd = open("/dev/null", O_WRONLY);
    pid = spawn(launch, out_fd);
    close(out_fd);
    // The handler applies to the whole process, not to one connection, and stays in place after
    // this object is gone.
    XSetErrorHandler(ignore_x_error);
    display = XOpenDisplay(nullptr);
}

RunningLauncher::~RunningLauncher() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        // Gives the launcher about 2 s (100 rounds of 20 ms) to end by itself after SIGTERM.
        for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, WNOHANG);
    }
    if (display) XCloseDisplay(display);
}

namespace {

// The shown top-level window whose name is `title`, searched depth first; 0 for none.
Window find_window(Display* display, Window w, const char* title) {
    char* name = nullptr;
    XWindowAttributes attributes;
    if (XFetchName(display, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        // Being viewable means that the window and all its ancestors are mapped. A window with the
        // right name that is still hidden is passed over, and the search goes on through its
        // children.
        if (match && XGetWindowAttributes(display, w, &attributes) &&
            attributes.map_state == IsViewable)
            return w;
    }
    Window root_return, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // The search goes below the root's direct children because a window manager may put the window
    // inside a frame of its own.
    if (XQueryTree(display, w, &root_return, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = find_window(display, children[i], title);
        if (children) XFree(children);
    }
    return found;
}

}  // namespace

Image RunningLauncher::capture() const {
    Image image;
    if (!display) return image;
    const Window w = find_window(display, DefaultRootWindow(display), "Quorvex");
    XWindowAttributes attributes;
    if (!w || !XGetWindowAttributes(display, w, &attributes)) return image;
    // The server refuses this for a window that lies partly off the screen or has just been
    // unmapped. With errors ignored, that arrives here as null and the caller gets an image
    // without pixels.
    XImage* x = XGetImage(display, w, 0, 0, static_cast<unsigned>(attributes.width),
                          static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!x) return image;
    image.width = attributes.width;
    image.height = attributes.height;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y)
        for (int px = 0; px < image.width; ++px) {
            const unsigned long p = XGetPixel(x, px, y);
            uint8_t* out = &image.rgba[(static_cast<size_t>(y) * image.width + px) * 4];
            // The fixed shifts suit a visual with 8 bits a channel and red on top: 0x336699
            // becomes the bytes 33, 66, 99. Alpha is always 0xff, so colours given to Image::count
            // must end in ff.
            out[0] = static_cast<uint8_t>((p & x->red_mask) >> 16);
            out[1] = static_cast<uint8_t>((p & x->green_mask) >> 8);
            out[2] = static_cast<uint8_t>(p & x->blue_mask);
            out[3] = 0xff;
        }
    XDestroyImage(x);
    return image;
}

RunningLauncher::Placement RunningLauncher::placement() const {
    Placement p;
    if (!display) return p;
    const Window w = find_window(display, DefaultRootWindow(display), "Quorvex");
    XWindowAttributes attributes;
    Window child = 0;
    // The window's own corner is translated to the root because the x and y in its attributes are
    // relative to its parent, which may be a frame. A failure returns a new Placement, so no
    // half-filled one gets out.
    if (!w || !XGetWindowAttributes(display, w, &attributes) ||
        !XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &p.x, &p.y, &child))
        return Placement{};
    p.width = attributes.width;
    p.height = attributes.height;
    return p;
}

RunningLauncher::Identity RunningLauncher::identity() const {
    Identity id;
    if (!display) return id;
    const Window w = find_window(display, DefaultRootWindow(display), "Quorvex");
    if (!w) return id;
    XClassHint hint{};
    if (XGetClassHint(display, w, &hint)) {
        if (hint.res_class) id.wm_class = hint.res_class;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    // The property can hold several icons one after another; just the first is looked at. The read
    // is limited to 1 << 20 values, so a larger icon fails the count check below and leaves the
    // icon fields untouched.
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    // Width, height, then the pixels, each a CARDINAL (a long on the client side).
    if (XGetWindowProperty(display, w, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count,
                           &left, &data) == Success && data && format == 32 && count >= 2) {
        const long* v = reinterpret_cast<const long*>(data);
        const unsigned long width = static_cast<unsigned long>(v[0]), height = static_cast<unsigned long>(v[1]);
        if (width > 0 && height > 0 && count >= 2 + width * height) {
            id.icon_width = static_cast<int>(width);
            id.icon_height = static_cast<int>(height);
            // Skips the two size values, then goes to the middle row and column: for a 32 by 32
            // icon, index 2 + 16 * 32 + 16 = 530. The value is ARGB, unlike the RGBA order of
            // Image::pixel.
            id.icon_middle = static_cast<uint32_t>(v[2 + (height / 2) * width + width / 2]);
        }
    }
    if (data) XFree(data);
    return id;
}

// x and y are relative to the window's top left corner and are translated because XTest moves the
// pointer in screen coordinates. True means that the events were sent, not that the launcher
// reacted to them.
bool RunningLauncher::click(int x, int y) const {
    if (!display) return false;
    const Window w = find_window(display, DefaultRootWindow(display), "Quorvex");
    int root_x = 0, root_y = 0;
    Window child = 0;
    if (!w || !XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &root_x, &root_y, &child))
        return false;
    XTestFakeMotionEvent(display, -1, root_x, root_y, CurrentTime);
    // Xlib holds requests in a buffer. Without a flush after each step, the events could go out
    // together at the end and the pauses would separate nothing.
    XFlush(display);
    // A pause between the steps, so the window sees the pointer arrive, the press and the
    // release in separate frames, as with a hand on the mouse.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    return true;
}

// key_name is an X keysym name such as "Return"; an unknown name gives key code 0 and false. No
// modifier is pressed, so a name that needs Shift acts as the plain key.
bool RunningLauncher::press_key(const char* key_name) const {
    if (!display) return false;
    const Window w = find_window(display, DefaultRootWindow(display), "Quorvex");
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key_name));
    if (!w || code == 0) return false;
    // The keyboard's focus goes to the window itself, so the pointer need not move (which
    // would hide the keyboard's focus ring).
    XSetInputFocus(display, w, RevertToParent, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return true;
}

Image RunningLauncher::capture_when(const std::function<bool(const Image&)>& ready, int limit_ms) const {
    // limit_ms can lengthen the wait but not shorten it below a minute: 5000 still allows 60 s,
    // while 90000 allows 90 s. A picture that is ready returns at once, so the limit costs time
    // just when the condition is not met.
    const auto last_resort =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(limit_ms, 60000));
    Image image;
    do {
        image = capture();
        if (!image.empty() && ready(image)) return image;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < last_resort);
    // After the time limit this is the last capture, which may be empty or not ready, so the
    // caller has to check it.
    return image;
}

// The process id keeps parallel test programs apart, and the test's name keeps tests within one
// program apart.
void LauncherTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have '/' in their names, which would otherwise turn into nested folders.
    for (char& c : name)
        if (c == '/') c = '_';
    dir = fs::temp_directory_path() / ("quorvex-test-" + std::to_string(getpid()) + "-" + name);
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(dir);
    fs::create_directories(home());
}

void LauncherTest::TearDown() {
    // Removed whatever the outcome, so failed runs do not pile up in /tmp; a failure can be
    // looked into again with the folder kept.
    const char* keep = std::getenv("QUORVEX_KEEP_TEST_FILES");
    if (keep && *keep && std::strcmp(keep, "0") != 0) {
        std::fprintf(stderr, "kept the test folder %s\n", dir.c_str());
        return;
    }
    std::error_code ec;
    // With the error code, a folder that cannot be removed does not throw out of TearDown.
    fs::remove_all(dir, ec);
    if (HasFailure())
        std::fprintf(stderr, "removed the test folder %s (QUORVEX_KEEP_TEST_FILES=1 keeps it)\n",
                     dir.c_str());
}

// An empty program is left as it is, and spawn then picks the launcher from the build folder.
Launch LauncherTest::launch_of(std::vector<std::string> args,
                              const std::map<std::string, std::string>& env, fs::path program) const {
    Launch l;
    l.program = std::move(program);
    l.args = std::move(args);
    // Scripts at the quick pace: a character every 4 frames.
    l.env = {{"QUORVEX_HOME", home().string()}, {"SDL_VIDEO_DRIVER", "x11"}, {"QUORVEX_PRESS_QUICK", "1"}};
    for (const auto& [k, v] : env) l.env[k] = v;
    l.working_dir = dir;
    return l;
}

Outcome LauncherTest::launch(std::vector<std::string> args, std::map<std::string, std::string> env) {
    return run(launch_of(std::move(args), env));
}

Image LauncherTest::screenshot(Launch l, const std::string& script) {
    // The counter gives shot1, shot2 and so on, so several pictures taken in one test do not
    // overwrite each other.
    const fs::path prefix = dir / ("shot" + std::to_string(++screenshots));
    l.args.insert(l.args.end(), {"--press", script, "--screenshot", prefix.string()});
    const Outcome r = run(l);
    // EXPECT_EQ does not stop the test, so the picture is still looked for after a failed run; if
    // there is none, the result has no pixels.
    EXPECT_EQ(r.status, 0) << r.output;
    return load_png(prefix.string() + ".png");
}

Image LauncherTest::press_and_capture(const std::string& script,
                                      std::map<std::string, std::string> env) {
    const fs::path prefix = dir / "shot";
    Outcome r = launch({"--press", script, "--screenshot", prefix.string()}, std::move(env));
    EXPECT_EQ(r.status, 0) << r.output;
    return load_png(prefix.string() + ".png");
}

fs::path LauncherTest::launcher_copy(const fs::path& folder) {
    fs::create_directories(folder);
    fs::copy_file(launcher_in_build(), folder / "quorvex-launcher",
                  fs::copy_options::overwrite_existing);
    return folder / "quorvex-launcher";
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string LauncherTest::read_file(const fs::path& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace harness

// Each test program runs inside its own X server, which it starts and stops itself, so tests
// can run in parallel without racing for display numbers.
namespace {

// Stays 0 until a server has come up; main uses it to end that server.
pid_t xvfb_pid = 0;

// Starts Xvfb on display :n; true once it accepts connections on its socket.
bool try_xvfb(int n) {
    const std::string display = ":" + std::to_string(n);
    // A program may ask for a handheld's screen (QUORVEX_TEST_SCREEN=1280x800x24, say).
    const char* screen = std::getenv("QUORVEX_TEST_SCREEN");
    std::vector<std::string> args = {"Xvfb", display, "-screen", "0", screen && *screen ? screen : "1920x1200x24",
                                     "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return false;
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    // Waits up to about 5 s (250 rounds of 20 ms).
    for (int i = 0; i < 250; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return false;  // display taken
        // The socket file may belong to another server already on this display. The first three
        // rounds are passed over to give our Xvfb time to find the number taken and exit, which
        // the check above then sees.
        if (harness::fs::exists(socket) && i > 2) {
            xvfb_pid = pid;
            // Has to be set before any launch or X connection: spawn copies the environment, and
            // XOpenDisplay(nullptr) reads this name.
            setenv("DISPLAY", display.c_str(), 1);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// Display numbers spread by process id, so parallel test programs rarely even try the same.
bool start_xvfb() {
    // The numbers run from 200 to 3199. Process 1000 tries 1200, then 3119 (8919 % 3000 = 2919),
    // then 2038. 7919 shares no factor with 3000, so the 20 attempts are all different.
    for (int attempt = 0; attempt < 20; ++attempt)
        if (try_xvfb(200 + (getpid() + attempt * 7919) % 3000)) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing |= std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (!listing && !start_xvfb()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    // The check matters because kill with pid 0 would signal this program's own process group.
    // Waiting afterwards lets the server finish its own clean-up before the test program exits.
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
    }
    return result;
}
