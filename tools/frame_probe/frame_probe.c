/* A measuring aid, never shipped: preloaded into the launcher, it writes the time of every
 * presented frame (monotonic nanoseconds, one per line) to the file named by FRAME_PROBE_LOG,
 * so a script can count frames per second without any code in the launcher itself. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef bool (*present_fn)(void *renderer);

bool SDL_RenderPresent(void *renderer) {
    static present_fn real_present;
    static FILE *log;
    if (!real_present) {
        real_present = (present_fn)dlsym(RTLD_NEXT, "SDL_RenderPresent");
        const char *path = getenv("FRAME_PROBE_LOG");
        if (path) log = fopen(path, "w");
    }
    bool ok = real_present(renderer);
    if (log) {
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        fprintf(log, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        fflush(log);
    }
    return ok;
}
