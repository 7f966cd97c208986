// xlaunch: starts a program and times it on the X server it runs on.
//
//   xlaunch [--mem-after MS] [--cpu MS] [--timeout MS] -- PROGRAM [ARGS...]
//     Times from just before exec to the MapNotify of the program's top-level
//     window (the first one with its _NET_WM_PID), to that window's first
//     Expose, and to its first paint: the first DAMAGE report on the window,
//     i.e. the first pixels the program itself put into it. late=1: the
//     window was mapped before we could watch it, its map time is when we
//     saw it. paint_cpu: CPU time of the program's live threads at the first
//     paint (steadier than wall time on a busy machine; threads that had
//     already ended are not in it).
//     Then, optionally, VmRSS, Pss and anonymous memory (heap and stacks,
//     which no other process shares) MS after the paint, and the CPU it uses
//     in MS while a window of our own is the active one. Ends the program
//     with SIGTERM (SIGKILL after 3 s).
//   xlaunch --dump-after MS [--timeout MS] -- valgrind --tool=callgrind ... PROGRAM
//     For a program under callgrind: MS after its first paint, has callgrind
//     write its counts so far (callgrind_control --dump: the instructions from
//     exec to then), and ends it. Prints dumped=1 when the dump was made.
//   xlaunch --exit -- PROGRAM [ARGS...]
//     Times from just before exec until the program has exited.
//
// Prints one line of key=value pairs; times in milliseconds, memory in kB.
#define _GNU_SOURCE
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/pidfd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static void Die(const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    fputs("xlaunch: ", stderr);
    vfprintf(stderr, format, ap);
    fputc('\n', stderr);
    va_end(ap);
    exit(2);
}

static int ChildNice;

static pid_t Spawn(char **argv)
{
    pid_t pid = fork();
    if (pid < 0) Die("fork: %s", strerror(errno));
    if (pid == 0) {
        setpriority(PRIO_PROCESS, 0, ChildNice);
        execvp(argv[0], argv);
        fprintf(stderr, "xlaunch: exec %s: %s\n", argv[0], strerror(errno));
        _exit(127);
    }
    return pid;
}

// true when the process ended within timeoutMs (and has been reaped).
static int WaitExit(pid_t pid, int pidfd, int timeoutMs, int *status)
{
    struct pollfd p = {.fd = pidfd, .events = POLLIN};
    if (timeoutMs >= 0 && poll(&p, 1, timeoutMs) <= 0) return 0;
    return waitpid(pid, status, 0) == pid;
}

static void Terminate(pid_t pid, int pidfd)
{
    int status;
    kill(pid, SIGTERM);
    if (WaitExit(pid, pidfd, 3000, &status)) return;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// Has callgrind in process pid write its counts now (it answers through
// vgdb also while the program waits in a system call); 1 when it did.
static int DumpCallgrind(pid_t pid)
{
    const pid_t c = fork();
    if (c < 0) return 0;
    if (c == 0) {
        char arg[32];
        snprintf(arg, sizeof arg, "%d", (int)pid);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        execlp("callgrind_control", "callgrind_control", "--dump=paint", arg, (char *)NULL);
        _exit(127);
    }
    int status = 0;
    waitpid(c, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// ---- /proc readers -------------------------------------------------------

static long ReadKbField(const char *path, const char *field)
{
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    char line[256];
    long value = -1;
    const size_t n = strlen(field);
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, field, n) == 0 && line[n] == ':') {
            value = strtol(line + n + 1, NULL, 10);
            break;
        }
    }
    fclose(f);
    return value;
}

struct Cpu {
    double ticksMs;  // utime + stime of the process, in clock-tick steps
    double runMs;    // time on a CPU summed over all threads (schedstat, ns exact)
    long switches;   // context switches summed over all threads: wake-ups
};

static struct Cpu ReadCpu(pid_t pid)
{
    struct Cpu cpu = {0, 0, 0};
    char path[128], buf[1024];
    snprintf(path, sizeof path, "/proc/%d/stat", (int)pid);
    FILE *f = fopen(path, "r");
    if (f) {
        size_t n = fread(buf, 1, sizeof buf - 1, f);
        buf[n] = 0;
        fclose(f);
        // Fields after the command's closing parenthesis: state is field 3,
        // utime and stime are fields 14 and 15.
        char *p = strrchr(buf, ')');
        unsigned long utime = 0, stime = 0;
        if (p && sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) == 2)
            cpu.ticksMs = (utime + stime) * 1000.0 / sysconf(_SC_CLK_TCK);
    }
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR *d = opendir(path);
    if (!d) return cpu;
    struct dirent *e;
    while ((e = readdir(d))) {
        if (e->d_name[0] == '.') continue;
        char p2[300];
        snprintf(p2, sizeof p2, "%s/%s/schedstat", path, e->d_name);
        FILE *s = fopen(p2, "r");
        if (s) {
            unsigned long long ns = 0;
            if (fscanf(s, "%llu", &ns) == 1) cpu.runMs += ns / 1e6;
            fclose(s);
        }
        snprintf(p2, sizeof p2, "%s/%s/status", path, e->d_name);
        long v = ReadKbField(p2, "voluntary_ctxt_switches");
        long nv = ReadKbField(p2, "nonvoluntary_ctxt_switches");
        if (v > 0) cpu.switches += v;
        if (nv > 0) cpu.switches += nv;
    }
    closedir(d);
    return cpu;
}

// ---- X -------------------------------------------------------------------

static xcb_connection_t *C;
static xcb_window_t Root;

static xcb_atom_t Atom(const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(C, xcb_intern_atom(C, 0, strlen(name), name), NULL);
    if (!r) Die("cannot intern %s", name);
    xcb_atom_t a = r->atom;
    free(r);
    return a;
}

static uint32_t CardinalProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    xcb_get_property_reply_t *r = xcb_get_property_reply(C, xcb_get_property(C, 0, w, property, type, 0, 1), NULL);
    uint32_t value = 0;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        value = *(uint32_t *)xcb_get_property_value(r);
    free(r);
    return value;
}

#define MaxCandidates 256
static struct {
    xcb_window_t window;
    xcb_damage_damage_t damage;
} Candidates[MaxCandidates];
static int CandidateCount;

static void Watch(xcb_window_t w)
{
    if (CandidateCount == MaxCandidates) return;
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE;
    xcb_change_window_attributes(C, w, XCB_CW_EVENT_MASK, &mask);
    const xcb_damage_damage_t d = xcb_generate_id(C);
    xcb_damage_create(C, d, w, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    Candidates[CandidateCount].window = w;
    Candidates[CandidateCount].damage = d;
    ++CandidateCount;
    xcb_flush(C);
}

static int IsCandidate(xcb_window_t w)
{
    for (int i = 0; i < CandidateCount; ++i)
        if (Candidates[i].window == w) return 1;
    return 0;
}

// A window of our own, made the active one while the program idles.
static xcb_window_t MakeIdleWindow(void)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(C)).data;
    xcb_window_t w = xcb_generate_id(C);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(C, XCB_COPY_FROM_PARENT, w, Root, 700, 500, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL, values);
    static const char title[] = "xlaunch idle";
    xcb_change_property(C, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    return w;
}

static int MakeActive(xcb_window_t w, xcb_atom_t activeAtom)
{
    xcb_map_window(C, w);
    xcb_client_message_event_t ev;
    memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = w;
    ev.type = activeAtom;
    ev.data.data32[0] = 2;  // a pager acting for the user
    ev.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(C, 0, Root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   (const char *)&ev);
    xcb_flush(C);
    const double end = NowMs() + 3000;
    while (NowMs() < end) {
        if (CardinalProperty(Root, activeAtom, XCB_ATOM_WINDOW) == w) return 1;
        usleep(10000);
    }
    return 0;
}

int main(int argc, char **argv)
{
    int memAfter = -1, cpuMs = 0, timeoutMs = 10000, exitMode = 0, dumpAfter = -1;
    int i = 1;
    for (; i < argc; ++i) {
        if (!strcmp(argv[i], "--")) { ++i; break; }
        if (!strcmp(argv[i], "--exit")) exitMode = 1;
        else if (!strcmp(argv[i], "--mem-after") && i + 1 < argc) memAfter = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--cpu") && i + 1 < argc) cpuMs = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--timeout") && i + 1 < argc) timeoutMs = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--dump-after") && i + 1 < argc) dumpAfter = atoi(argv[++i]);
        else Die("unknown option %s", argv[i]);
    }
    if (i >= argc) Die("usage: xlaunch [--exit | --mem-after MS] [--cpu MS] [--timeout MS] -- PROGRAM [ARGS...]");
    char **program = argv + i;
    // We must select events on the new window before the window manager maps
    // it, also on a busy machine: run ahead of others (where allowed), the
    // program at our own starting priority.
    errno = 0;
    ChildNice = getpriority(PRIO_PROCESS, 0);
    if (errno == 0) setpriority(PRIO_PROCESS, 0, ChildNice - 10);

    if (exitMode) {
        const double t0 = NowMs();
        const pid_t pid = Spawn(program);
        int status = 0;
        waitpid(pid, &status, 0);
        const double t1 = NowMs();
        printf("exit=%.3f status=%d\n", t1 - t0, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        return 0;
    }

    C = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(C)) Die("cannot open the display");
    Root = xcb_setup_roots_iterator(xcb_get_setup(C)).data->root;
    const xcb_query_extension_reply_t *damageExt = xcb_get_extension_data(C, &xcb_damage_id);
    if (!damageExt || !damageExt->present) Die("the X server has no DAMAGE extension");
    free(xcb_damage_query_version_reply(C, xcb_damage_query_version(C, 1, 1), NULL));
    const uint8_t damageNotify = damageExt->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_atom_t pidAtom = Atom("_NET_WM_PID");
    const xcb_atom_t activeAtom = Atom("_NET_ACTIVE_WINDOW");
    const xcb_window_t idle = cpuMs > 0 ? MakeIdleWindow() : XCB_WINDOW_NONE;
    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(C, Root, XCB_CW_EVENT_MASK, &rootMask);
    free(xcb_get_input_focus_reply(C, xcb_get_input_focus(C), NULL));  // the selection is in place

    const double t0 = NowMs();
    const pid_t pid = Spawn(program);
    const int pidfd = pidfd_open(pid, 0);
    if (pidfd < 0) Die("pidfd_open: %s", strerror(errno));

    xcb_window_t ours = XCB_WINDOW_NONE;
    double tMap = -1, tExpose = -1, tPaint = -1, paintCpu = -1;
    int late = 0;
    const int xfd = xcb_get_file_descriptor(C);
    while (tPaint < 0) {
        xcb_generic_event_t *ev;
        while ((ev = xcb_poll_for_event(C))) {
            const double t = NowMs();
            const uint8_t type = ev->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const xcb_create_notify_event_t *e = (const xcb_create_notify_event_t *)ev;
                if (e->parent == Root && e->window != idle && ours == XCB_WINDOW_NONE) {
                    Watch(e->window);
                    // Mapped before the selection took effect: its map is
                    // known only from now (a late, and so flagged, figure).
                    xcb_get_window_attributes_reply_t *a =
                        xcb_get_window_attributes_reply(C, xcb_get_window_attributes(C, e->window), NULL);
                    if (a && a->map_state != XCB_MAP_STATE_UNMAPPED
                        && CardinalProperty(e->window, pidAtom, XCB_ATOM_CARDINAL) == (uint32_t)pid) {
                        ours = e->window;
                        tMap = t;
                        late = 1;
                    }
                    free(a);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t *e = (const xcb_map_notify_event_t *)ev;
                if (ours == XCB_WINDOW_NONE && e->event == e->window && IsCandidate(e->window)
                    && CardinalProperty(e->window, pidAtom, XCB_ATOM_CARDINAL) == (uint32_t)pid) {
                    ours = e->window;
                    tMap = t;
                }
            } else if (type == XCB_EXPOSE) {
                const xcb_expose_event_t *e = (const xcb_expose_event_t *)ev;
                if (e->window == ours && tExpose < 0) tExpose = t;
            } else if (type == damageNotify) {
                const xcb_damage_notify_event_t *e = (const xcb_damage_notify_event_t *)ev;
                if (e->drawable == ours && ours != XCB_WINDOW_NONE && tPaint < 0) {
                    tPaint = t;
                    paintCpu = ReadCpu(pid).runMs;
                }
            }
            free(ev);
        }
        if (tPaint >= 0) break;
        if (xcb_connection_has_error(C)) Die("lost the display");
        const double left = t0 + timeoutMs - NowMs();
        if (left <= 0) {
            Terminate(pid, pidfd);
            Die("%s showed no window within %d ms", program[0], timeoutMs);
        }
        struct pollfd fds[2] = {{.fd = xfd, .events = POLLIN}, {.fd = pidfd, .events = POLLIN}};
        poll(fds, 2, (int)left + 1);
        if (fds[1].revents & POLLIN) {
            int status;
            waitpid(pid, &status, 0);
            Die("%s ended before it showed a window (status %d)", program[0], status);
        }
    }
    for (int k = 0; k < CandidateCount; ++k) xcb_damage_destroy(C, Candidates[k].damage);
    xcb_flush(C);

    printf("map=%.3f expose=%.3f paint=%.3f paint_cpu=%.3f late=%d", tMap - t0, tExpose - t0, tPaint - t0, paintCpu,
           late);

    if (memAfter >= 0) {
        int status;
        const double wait = tPaint + memAfter - NowMs();
        if (wait > 0 && WaitExit(pid, pidfd, (int)wait, &status)) Die("%s ended while idle", program[0]);
        char path[64];
        snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
        const long rss = ReadKbField(path, "VmRSS");
        snprintf(path, sizeof path, "/proc/%d/smaps_rollup", (int)pid);
        const long pss = ReadKbField(path, "Pss");
        const long anon = ReadKbField(path, "Anonymous");
        printf(" rss=%ld pss=%ld anon=%ld", rss, pss, anon);
    }

    if (cpuMs > 0) {
        const int active = MakeActive(idle, activeAtom);
        usleep(1000 * 1000);  // the program repaints as inactive first
        const struct Cpu a = ReadCpu(pid);
        int status;
        if (WaitExit(pid, pidfd, cpuMs, &status)) Die("%s ended while idle", program[0]);
        const struct Cpu b = ReadCpu(pid);
        printf(" idle_active=%d cpu_ticks=%.1f cpu_run=%.3f wakeups=%ld", active, b.ticksMs - a.ticksMs,
               b.runMs - a.runMs, b.switches - a.switches);
        xcb_unmap_window(C, idle);
        xcb_flush(C);
    }
    if (dumpAfter >= 0) {
        int status;
        const double wait = tPaint + dumpAfter - NowMs();
        if (wait > 0 && WaitExit(pid, pidfd, (int)wait, &status)) Die("%s ended before the dump", program[0]);
        printf(" dumped=%d", DumpCallgrind(pid));
    }
    printf("\n");
    fflush(stdout);
    Terminate(pid, pidfd);
    xcb_disconnect(C);
    return 0;
}
