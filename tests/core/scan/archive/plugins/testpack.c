/* A packer plug-in for the tests, built in several variants (see CMakeLists.txt).
 *
 * Its archives are text files: a first line "TESTPACK", then one entry per line,
 * "name|size|mtime|attr" (attr in octal; size and mtime decimal). Special lines:
 *   "!error"  ReadHeader fails there with E_BAD_DATA;
 *   "!forever" ReadHeader reports the same entry forever (never E_END_ARCHIVE).
 * A file whose first line is "TESTPACK-BROKEN" does not open.
 *
 * Variants:
 *   NARROW      OpenArchive, ReadHeader (classic header), ProcessFile, CanYouHandleThisFile
 *   WIDE        OpenArchiveW, ReadHeaderExW, ProcessFileW, CanYouHandleThisFileW only
 *   NO_DETECT   NARROW without CanYouHandleThisFile (the host goes by extension)
 *   INCOMPLETE  NARROW without ProcessFile (unusable)
 * Every variant refuses to open anything until PackSetDefaultParams was called. */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

typedef uint16_t wchar16;

typedef struct {
    char* ArcName;
    int OpenMode, OpenResult;
    char* CmtBuf;
    int CmtBufSize, CmtSize, CmtState;
} OpenData;

typedef struct {
    wchar16* ArcName;
    int OpenMode, OpenResult;
    wchar16* CmtBuf;
    int CmtBufSize, CmtSize, CmtState;
} OpenDataW;

/* Natural (unpacked) layouts, as a C plug-in compiled with the published header has them. */
typedef struct {
    char ArcName[260], FileName[260];
    int Flags, PackSize, UnpSize, HostOS, FileCRC, FileTime, UnpVer, Method, FileAttr;
    char* CmtBuf;
    int CmtBufSize, CmtSize, CmtState;
} Header;

typedef struct {
    wchar16 ArcName[1024], FileName[1024];
    int Flags;
    unsigned PackSize, PackSizeHigh, UnpSize, UnpSizeHigh;
    int HostOS, FileCRC, FileTime, UnpVer, Method, FileAttr;
    char* CmtBuf;
    int CmtBufSize, CmtSize, CmtState;
    char Reserved[1024];
    uint64_t MfileTime;
} HeaderExW;

typedef struct {
    int size;
    uint32_t low, high;
    char ini[260];
} DefaultParams;

typedef struct {
    FILE* f;
    int forever;
} Archive;

static int g_defaults_called;

EXPORT void PackSetDefaultParams(DefaultParams* p)
{
    g_defaults_called = p && p->size >= (int)sizeof(DefaultParams) && p->high == 2;
}

__attribute__((unused)) static void to_narrow(const wchar16* w, char* out, size_t cap)
{
    size_t i = 0;
    for (; w[i] && i + 1 < cap; ++i)
        out[i] = (char)w[i]; /* test names are ASCII */
    out[i] = 0;
}

static int first_line_is(const char* path, const char* magic)
{
    char line[64] = {0};
    FILE* f = fopen(path, "rb");
    if (!f) return 0;
    int ok = fgets(line, sizeof line, f) && strncmp(line, magic, strlen(magic)) == 0 &&
             (line[strlen(magic)] == '\n' || line[strlen(magic)] == 0);
    fclose(f);
    return ok;
}

static void* open_path(const char* path)
{
    if (!g_defaults_called || !first_line_is(path, "TESTPACK")) return NULL;
    Archive* a = calloc(1, sizeof *a);
    a->f = fopen(path, "rb");
    char skip[256];
    if (!a->f || !fgets(skip, sizeof skip, a->f)) {
        if (a->f) fclose(a->f);
        free(a);
        return NULL;
    }
    return a;
}

typedef struct {
    char name[1024];
    long long size;
    long mtime;
    unsigned attr;
} Entry;

/* 0 with an entry, 10 at the end, 12 on "!error". */
static int next_entry(Archive* a, Entry* e)
{
    static Entry last;
    if (a->forever) {
        *e = last;
        return 0;
    }
    char line[1200];
    if (!fgets(line, sizeof line, a->f)) return 10;
    line[strcspn(line, "\n")] = 0;
    if (strcmp(line, "!error") == 0) return 12;
    if (strcmp(line, "!forever") == 0) {
        a->forever = 1;
        strcpy(last.name, "again");
        last.size = 1;
        last.mtime = 0;
        last.attr = 0100644;
        *e = last;
        return 0;
    }
    char* bar1 = strchr(line, '|');
    char* bar2 = bar1 ? strchr(bar1 + 1, '|') : NULL;
    char* bar3 = bar2 ? strchr(bar2 + 1, '|') : NULL;
    if (!bar3) return 12;
    *bar1 = *bar2 = *bar3 = 0;
    size_t n = strlen(line) < sizeof e->name - 1 ? strlen(line) : sizeof e->name - 1;
    memcpy(e->name, line, n);
    e->name[n] = 0;
    e->size = atoll(bar1 + 1);
    e->mtime = atol(bar2 + 1);
    e->attr = (unsigned)strtoul(bar3 + 1, NULL, 8);
    return 0;
}

EXPORT int CloseArchive(void* h)
{
    Archive* a = h;
    fclose(a->f);
    free(a);
    return 0;
}

#if defined(NARROW) || defined(NO_DETECT) || defined(INCOMPLETE)

EXPORT void* OpenArchive(OpenData* d)
{
    void* a = open_path(d->ArcName);
    d->OpenResult = a ? 0 : 15;
    return a;
}

EXPORT int ReadHeader(void* h, Header* hd)
{
    Entry e;
    int rc = next_entry(h, &e);
    if (rc != 0) return rc;
    size_t n = strlen(e.name) < sizeof hd->FileName - 1 ? strlen(e.name) : sizeof hd->FileName - 1;
    memcpy(hd->FileName, e.name, n);
    hd->UnpSize = (int)e.size;
    hd->FileTime = (int)e.mtime;
    hd->FileAttr = (int)e.attr;
    return 0;
}

#ifndef INCOMPLETE
EXPORT int ProcessFile(void* h, int op, char* path, char* name)
{
    (void)h, (void)path, (void)name;
    return op == 0 ? 0 : 24;
}
#endif

#ifndef NO_DETECT
EXPORT int CanYouHandleThisFile(char* name)
{
    return first_line_is(name, "TESTPACK") || first_line_is(name, "TESTPACK-BROKEN");
}
#endif

#endif

#ifdef WIDE

EXPORT void* OpenArchiveW(OpenDataW* d)
{
    char path[4096];
    to_narrow(d->ArcName, path, sizeof path);
    void* a = open_path(path);
    d->OpenResult = a ? 0 : 15;
    return a;
}

EXPORT int ReadHeaderExW(void* h, HeaderExW* hd)
{
    Entry e;
    int rc = next_entry(h, &e);
    if (rc != 0) return rc;
    size_t i = 0;
    for (; e.name[i] && i + 1 < 1024; ++i)
        hd->FileName[i] = (unsigned char)e.name[i];
    hd->FileName[i] = 0;
    hd->UnpSize = (unsigned)(e.size & 0xFFFFFFFFu);
    hd->UnpSizeHigh = (unsigned)(e.size >> 32);
    hd->FileTime = (int)e.mtime;
    hd->FileAttr = (int)e.attr;
    return 0;
}

EXPORT int ProcessFileW(void* h, int op, wchar16* path, wchar16* name)
{
    (void)h, (void)path, (void)name;
    return op == 0 ? 0 : 24;
}

EXPORT int CanYouHandleThisFileW(wchar16* name)
{
    char path[4096];
    to_narrow(name, path, sizeof path);
    return first_line_is(path, "TESTPACK") || first_line_is(path, "TESTPACK-BROKEN");
}

#endif
