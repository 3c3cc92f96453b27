// SPDX-License-Identifier: MIT
/* A measuring aid, never shipped: preloaded into the launcher, it writes one line per
 * presented frame to the file named by FRAME_PROBE_LOG: the time (monotonic nanoseconds), how
 * many heap allocations the launcher made on the presenting thread since the previous present,
 * the CPU time the whole process has used so far (nanoseconds), and how many times the
 * presenting thread has waited in poll() so far (calls that may block). Scripts count frames
 * per second, allocations per frame, wake-ups and the cost of starting without any code in
 * the launcher.
 *
 * At rest the launcher builds frames it does not present when nothing changed. With
 * FRAME_PROBE_TICKS naming a file, the probe also writes there every 50 ms, from a thread of its
 * own, the time, every allocation the presenting thread has made since it started, the CPU
 * time and its waits: allocations and wake-ups at rest are counted whether or not a frame is
 * presented.
 *
 * SDL may be linked into the launcher, so its own functions cannot be replaced from outside.
 * What SDL always looks up at run time is the GL library: its renderer presents a frame by
 * swapping the window's buffers through a pointer it gets from glXGetProcAddress, which it
 * finds with dlsym; on Wayland it swaps through eglSwapBuffers, also found with dlsym. The
 * probe answers those lookups with wrappers and logs every swap. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <link.h>
#include <poll.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* glibc's own entry points: calling them cannot recurse into the counters below. */
extern void *__libc_malloc(size_t size);
extern void *__libc_calloc(size_t n, size_t size);
extern void *__libc_realloc(void *p, size_t size);
extern void *__libc_memalign(size_t alignment, size_t size);
extern int __poll(struct pollfd *fds, nfds_t count, int timeout);

/* Per thread, so the game's wait thread or SDL's own threads do not count against a frame. */
static __thread long allocations __attribute__((tls_model("initial-exec")));
static __thread int in_probe __attribute__((tls_model("initial-exec")));
static __thread long allocations_ever __attribute__((tls_model("initial-exec")));
static __thread long waits_ever __attribute__((tls_model("initial-exec")));
/* The presenting thread's counters, read by the ticking thread. */
static long *presenter_allocations;
static long *presenter_waits;

static const void *program_start, *program_end;
static const void *cxx_start, *cxx_end;

static void bounds(const struct dl_phdr_info *info, const void **low_out, const void **high_out) {
    const char *low = (const char *)-1, *high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
        const char *start = (const char *)(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
        if (start < low) low = start;
        if (start + info->dlpi_phdr[i].p_memsz > high) high = start + info->dlpi_phdr[i].p_memsz;
    }
    *low_out = low;
    *high_out = high;
}

/* The first object is the program itself; the C++ library is found by name. Their loaded
 * segments bound their code, so a caller is placed without a lookup per allocation. */
static int find_objects(struct dl_phdr_info *info, size_t size, void *data) {
    (void)size;
    int *index = data;
    if ((*index)++ == 0) bounds(info, &program_start, &program_end);
    else if (info->dlpi_name && strstr(info->dlpi_name, "libstdc++")) bounds(info, &cxx_start, &cxx_end);
    return 0;
}

/* The launcher's own allocations: made by the program (SDL and Dear ImGui are inside it) or by
 * the C++ library on its behalf. The graphics driver's, made while it draws the frame that the
 * present sends, are the system's and are left out. */
static void count(const void *caller) {
    if (in_probe) return;
    in_probe = 1;
    if (!program_end) {
        int index = 0;
        dl_iterate_phdr(find_objects, &index);
    }
    const int counted = (caller >= program_start && caller < program_end) ||
                        (caller >= cxx_start && caller < cxx_end);
    allocations += counted;
    __atomic_store_n(&allocations_ever, allocations_ever + counted, __ATOMIC_RELAXED);
    in_probe = 0;
}

void *malloc(size_t size) {
    count(__builtin_return_address(0));
    return __libc_malloc(size);
}
void *calloc(size_t n, size_t size) {
    count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t size) {
    count(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
void *memalign(size_t alignment, size_t size) {
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void *aligned_alloc(size_t alignment, size_t size) {
    count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void **out, size_t alignment, size_t size) {
    count(__builtin_return_address(0));
    void *p = __libc_memalign(alignment, size);
    if (!p) return 12; /* ENOMEM */
    *out = p;
    return 0;
}

/* The event loop sleeps in poll(); a call that may block is one wake-up of its thread. */
int poll(struct pollfd *fds, nfds_t count, int timeout) {
    if (timeout != 0) __atomic_store_n(&waits_ever, waits_ever + 1, __ATOMIC_RELAXED);
    return __poll(fds, count, timeout);
}

typedef void *(*dlsym_fn)(void *, const char *);
typedef void *(*get_proc_fn)(const unsigned char *);
typedef void (*swap_fn)(void *, unsigned long);
typedef unsigned int (*egl_swap_fn)(void *, void *);

static dlsym_fn real_dlsym;
static get_proc_fn real_get_proc;
static swap_fn real_swap;
static egl_swap_fn real_egl_swap;

/* One line of either log: the monotonic time, a count of allocations, the CPU time (both
 * times in nanoseconds) and the waits so far. */
static void write_line(FILE *log, long allocations_counted, long waits) {
    struct timespec now, cpu;
    clock_gettime(CLOCK_MONOTONIC, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    fprintf(log, "%lld %ld %lld %ld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
            allocations_counted, (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec, waits);
    fflush(log);
}

static void log_frame(long made) {
    static FILE *log;
    static int opened;
    in_probe = 1;
    if (!opened) {
        const char *path = getenv("FRAME_PROBE_LOG");
        if (path) log = fopen(path, "w");
        opened = 1;
    }
    if (log) write_line(log, made, waits_ever);
    in_probe = 0;
}

static void *tick(void *path) {
    in_probe = 1;
    FILE *log = fopen((const char *)path, "w");
    if (!log) return NULL;
    const struct timespec pause = {0, 50000000};
    for (;;) {
        write_line(log, __atomic_load_n(presenter_allocations, __ATOMIC_RELAXED),
                   __atomic_load_n(presenter_waits, __ATOMIC_RELAXED));
        nanosleep(&pause, NULL);
    }
    return NULL;
}

static void start_ticks(void) {
    const char *path = getenv("FRAME_PROBE_TICKS");
    if (!path) return;
    presenter_allocations = &allocations_ever;
    presenter_waits = &waits_ever;
    in_probe = 1;
    pthread_t thread;
    if (pthread_create(&thread, NULL, tick, (void *)path) == 0) pthread_detach(thread);
    in_probe = 0;
}

/* Around one swap, GLX's or EGL's (Wayland): what the driver allocates while it draws and
 * sends the frame is not the launcher's. */
static long swap_starts(long *ever) {
    static int ticking;
    if (!ticking) {
        ticking = 1;
        start_ticks();
    }
    *ever = allocations_ever;
    return allocations;
}

static void swap_ended(long made, long ever) {
    __atomic_store_n(&allocations_ever, ever, __ATOMIC_RELAXED);
    log_frame(made);
    allocations = 0;
}

static void probe_swap(void *display, unsigned long drawable) {
    long ever;
    const long made = swap_starts(&ever);
    real_swap(display, drawable);
    swap_ended(made, ever);
}

static unsigned int probe_egl_swap(void *display, void *surface) {
    long ever;
    const long made = swap_starts(&ever);
    const unsigned int done = real_egl_swap(display, surface);
    swap_ended(made, ever);
    return done;
}

static void *probe_get_proc(const unsigned char *name) {
    void *found = real_get_proc(name);
    if (found && strcmp((const char *)name, "glXSwapBuffers") == 0) {
        real_swap = (swap_fn)found;
        return (void *)probe_swap;
    }
    return found;
}

void *dlsym(void *handle, const char *name) {
    if (!real_dlsym) real_dlsym = (dlsym_fn)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
    if (!real_dlsym) real_dlsym = (dlsym_fn)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
    void *found = real_dlsym(handle, name);
    if (!found || !name) return found;
    if (strcmp(name, "glXGetProcAddressARB") == 0 || strcmp(name, "glXGetProcAddress") == 0) {
        real_get_proc = (get_proc_fn)found;
        return (void *)probe_get_proc;
    }
    if (strcmp(name, "glXSwapBuffers") == 0) {
        real_swap = (swap_fn)found;
        return (void *)probe_swap;
    }
    if (strcmp(name, "eglSwapBuffers") == 0) {
        real_egl_swap = (egl_swap_fn)found;
        return (void *)probe_egl_swap;
    }
    return found;
}
