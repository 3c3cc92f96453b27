// SPDX-License-Identifier: MIT
/* A disk that is full under one folder, for the settings tests: loaded with LD_PRELOAD (or
 * linked into a test program, whose own symbols then stand in for the system's), it makes
 * every write or reservation that would make a file below FULL_DISK_FOLDER longer fail with
 * ENOSPC, after writing what fits within the file's present length (a short write), as a
 * full disk does. Overwriting bytes a file already has still succeeds. Two further modes:
 *   FULL_DISK_FREE=N   a copy-on-write disk with N bytes free: every byte written below the
 *                      folder takes new space, overwrites included, until the N are used.
 *   FULL_DISK_FAIL=CALL:N[,CALL:N…]   the Nth call of CALL (write, pwrite, fsync, ftruncate)
 *                      on a file below the folder fails (ENOSPC; fsync EIO) without effect;
 *                      every other call succeeds.
 *   FULL_DISK_SWAP_IN=FILE   once a read below the folder reaches the end of its file, FILE
 *                      is renamed over that file, as another program's save landing just
 *                      after the read (once: FILE is gone afterwards).
 * Everything else passes through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

/* Whether fd is a file below the folder; its length then goes to *size. */
static int on_full_disk(int fd, off_t *size) {
    const char *folder = getenv("FULL_DISK_FOLDER");
    if (!folder || !*folder) return 0;
    char link[64], path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    size_t len = strlen(folder);
    if (strncmp(path, folder, len) != 0 || (path[len] != '/' && path[len] != '\0')) return 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    *size = st.st_size;
    return 1;
}

/* Counts a call of `call` on a file below the folder; whether FULL_DISK_FAIL fails this one. */
static int fails_now(const char *call) {
    static const char *const names[] = {"write", "pwrite", "fsync", "ftruncate"};
    static long counts[4];
    int which = -1;
    for (int i = 0; i < 4; ++i)
        if (strcmp(names[i], call) == 0) which = i;
    if (which < 0) return 0;
    const long count = ++counts[which];
    const char *failing = getenv("FULL_DISK_FAIL");
    const size_t len = strlen(call);
    for (const char *p = failing; p && *p;) {
        if (strncmp(p, call, len) == 0 && p[len] == ':' && strtol(p + len + 1, NULL, 10) == count) return 1;
        p = strchr(p, ',');
        if (p) ++p;
    }
    return 0;
}

static long long used_bytes;  /* by writes below the folder, for FULL_DISK_FREE */

/* How much of `count` bytes at `offset` may be written; -1 with ENOSPC when none. */
static ssize_t room(const char *call, int fd, off_t offset, size_t count) {
    off_t size;
    if (count == 0 || !on_full_disk(fd, &size)) return (ssize_t)count;
    if (fails_now(call)) {
        errno = ENOSPC;
        return -1;
    }
    const char *free_bytes = getenv("FULL_DISK_FREE");
    if (free_bytes && *free_bytes) {
        long long left = strtoll(free_bytes, NULL, 10) - used_bytes;
        if (left <= 0) {
            errno = ENOSPC;
            return -1;
        }
        size_t allowed = (long long)count < left ? count : (size_t)left;
        used_bytes += (long long)allowed;
        return (ssize_t)allowed;
    }
    const char *fail = getenv("FULL_DISK_FAIL");
    if (fail && *fail) return (ssize_t)count; /* only the calls it names fail */
    if (offset + (off_t)count <= size) return (ssize_t)count;
    if (offset >= size) {
        errno = ENOSPC;
        return -1;
    }
    return (ssize_t)(size - offset);
}

ssize_t write(int fd, const void *buf, size_t count) {
    static ssize_t (*real)(int, const void *, size_t);
    if (!real) real = (ssize_t (*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (at >= 0 && (fcntl(fd, F_GETFL) & O_APPEND)) at = lseek(fd, 0, SEEK_END);
    ssize_t allowed = at < 0 ? (ssize_t)count : room("write", fd, at, count);
    if (allowed < 0) return -1;
    return real(fd, buf, (size_t)allowed);
}

static ssize_t full_pwrite(const char *name, int fd, const void *buf, size_t count, off_t offset) {
    ssize_t (*real)(int, const void *, size_t, off_t) =
        (ssize_t (*)(int, const void *, size_t, off_t))dlsym(RTLD_NEXT, name);
    ssize_t allowed = room("pwrite", fd, offset, count);
    if (allowed < 0) return -1;
    return real(fd, buf, (size_t)allowed, offset);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset) {
    return full_pwrite("pwrite", fd, buf, count, offset);
}
ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset) {
    return full_pwrite("pwrite64", fd, buf, count, offset);
}

static int full_fallocate(const char *name, int fd, int mode, off_t offset, off_t len) {
    int (*real)(int, int, off_t, off_t) = (int (*)(int, int, off_t, off_t))dlsym(RTLD_NEXT, name);
    off_t size;
    (void)mode; /* even FALLOC_FL_KEEP_SIZE needs blocks beyond the end */
    if (on_full_disk(fd, &size) && (offset + len > size || getenv("FULL_DISK_FREE"))) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, mode, offset, len);
}

int fallocate(int fd, int mode, off_t offset, off_t len) {
    return full_fallocate("fallocate", fd, mode, offset, len);
}
int fallocate64(int fd, int mode, off_t offset, off_t len) {
    return full_fallocate("fallocate64", fd, mode, offset, len);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    off_t size;
    if (on_full_disk(fd, &size) && fails_now("fsync")) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

static int full_ftruncate(const char *name, int fd, off_t length) {
    int (*real)(int, off_t) = (int (*)(int, off_t))dlsym(RTLD_NEXT, name);
    off_t size;
    if (on_full_disk(fd, &size) && fails_now("ftruncate")) {
        errno = ENOSPC;
        return -1;
    }
    return real(fd, length);
}

int ftruncate(int fd, off_t length) { return full_ftruncate("ftruncate", fd, length); }
int ftruncate64(int fd, off_t length) { return full_ftruncate("ftruncate64", fd, length); }

ssize_t read(int fd, void *buf, size_t count) {
    static ssize_t (*real)(int, void *, size_t);
    if (!real) real = (ssize_t (*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    ssize_t n = real(fd, buf, count);
    const char *from = getenv("FULL_DISK_SWAP_IN");
    off_t size;
    if (n == 0 && count > 0 && from && *from && on_full_disk(fd, &size)) {
        char link[64], path[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        ssize_t len = readlink(link, path, sizeof path - 1);
        if (len > 0) {
            path[len] = '\0';
            rename(from, path);
        }
    }
    return n;
}
