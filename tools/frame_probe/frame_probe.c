/* A measuring aid, never shipped: preloaded into the launcher, it writes the time of every
 * presented frame (monotonic nanoseconds, one per line) to the file named by FRAME_PROBE_LOG,
 * so a script can count frames per second without any code in the launcher itself.
 *
 * SDL may be linked into the launcher, so its own functions cannot be replaced from outside.
 * What SDL always looks up at run time is the GL library: its renderer presents a frame by
 * swapping the window's buffers through a pointer it gets from glXGetProcAddress, which it
 * finds with dlsym. The probe answers those two lookups with wrappers and logs every swap. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef void *(*dlsym_fn)(void *, const char *);
typedef void *(*get_proc_fn)(const unsigned char *);
typedef void (*swap_fn)(void *, unsigned long);

static dlsym_fn real_dlsym;
static get_proc_fn real_get_proc;
static swap_fn real_swap;

static void log_frame(void) {
    static FILE *log;
    static int opened;
    if (!opened) {
        const char *path = getenv("FRAME_PROBE_LOG");
        if (path) log = fopen(path, "w");
        opened = 1;
    }
    if (!log) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(log, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fflush(log);
}

static void probe_swap(void *display, unsigned long drawable) {
    real_swap(display, drawable);
    log_frame();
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
    return found;
}
