/* A content plug-in for the tests, built in several variants (see CMakeLists.txt).
 *
 * FULL: detection string naming TCV and tc2, one field of every type. What a file holds
 * chooses the answers: "EMPTY" reports every field empty, "ERROR" a file error, "ZERO" zero
 * numbers and false, anything else fixed values (below). ContentGetValue refuses to answer
 * until ContentSetDefaultParams was called.
 * ALL_FILES: empty detection string, one text field "Echo" holding the file's name.
 * NO_EXT_TERMS: a detection string without EXT terms.
 * NO_DETECT: no ContentGetDetectString.
 * NO_VALUE: fields but no ContentGetValue.
 * WIDE_ONLY: detection string EXT="TCW", ContentGetValueW only, a UTF-16 text field "Path"
 * echoing the path it was given.
 * PRINTS (with one of the above): prints to standard output when loaded, when unloaded at the
 * end of the process, and in every call, both through stdio's buffer and directly to
 * descriptor 1, as some real plug-ins do. */

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

typedef struct {
    int size;
    uint32_t low, high;
    char ini[260];
} DefaultParams;

typedef struct {
    uint16_t y, m, d;
} Date;
typedef struct {
    uint16_t h, m, s;
} Time;

static int g_defaults_called;

#ifdef PRINTS
#include <unistd.h>
static void say(const char* where)
{
    printf("plug-in chatter from %s\n", where);
    static const char raw[] = "plug-in chatter on descriptor 1\n";
    ssize_t ignored = write(1, raw, sizeof raw - 1);
    (void)ignored;
}
__attribute__((constructor)) static void loaded(void)
{
    say("load");
}
__attribute__((destructor)) static void unloaded(void)
{
    say("unload");
}
#else
#define say(where) ((void)0)
#endif

EXPORT void ContentSetDefaultParams(DefaultParams* p)
{
    g_defaults_called = p && p->size >= (int)sizeof(DefaultParams) && p->high == 1 && p->low == 50;
}

#ifdef FULL
static const struct {
    const char* name;
    int type;
} kFields[] = {
    {"Int32", 1},  {"Int64", 2}, {"Float", 3}, {"Date", 4},   {"Time", 5},  {"Bool", 6},
    {"Choice", 7}, {"Text", 8},  {"Full", 9},  {"Stamp", 10}, {"Wide", 11},
};
#define FIELD_COUNT 11
#define DETECT "(EXT=\"TCV\" | EXT=\"tc2\") & SIZE>0"
#elif defined(ALL_FILES)
static const struct {
    const char* name;
    int type;
} kFields[] = {{"Echo", 8}};
#define FIELD_COUNT 1
#define DETECT ""
#elif defined(WIDE_ONLY)
static const struct {
    const char* name;
    int type;
} kFields[] = {{"Path", 11}};
#define FIELD_COUNT 1
#define DETECT "EXT=\"TCW\""
#else
static const struct {
    const char* name;
    int type;
} kFields[] = {{"Pages", 1}, {"Title", 8}};
#define FIELD_COUNT 2
#define DETECT "EXT=\"TCV\""
#endif

#ifndef NO_DETECT
EXPORT int ContentGetDetectString(char* out, int maxlen)
{
    say("ContentGetDetectString");
#ifdef NO_EXT_TERMS
    snprintf(out, (size_t)maxlen, "%s", "SIZE>100");
#else
    snprintf(out, (size_t)maxlen, "%s", DETECT);
#endif
    return 0;
}
#endif

EXPORT int ContentGetSupportedField(int index, char* name, char* units, int maxlen)
{
    say("ContentGetSupportedField");
    if (index < 0 || index >= FIELD_COUNT) return 0;
    snprintf(name, (size_t)maxlen, "%s", kFields[index].name);
    units[0] = 0;
    return kFields[index].type;
}

__attribute__((unused)) static const char* file_text(const char* path, char* buf, size_t cap)
{
    buf[0] = 0;
    FILE* f = fopen(path, "rb");
    if (!f) return buf;
    size_t n = fread(buf, 1, cap - 1, f);
    buf[n] = 0;
    buf[strcspn(buf, "\n")] = 0;
    fclose(f);
    return buf;
}

#if defined(FULL) || defined(ALL_FILES) || defined(NO_EXT_TERMS) || defined(NO_DETECT)
EXPORT int ContentGetValue(char* path, int index, int unit, void* value, int maxlen, int flags)
{
    (void)unit, (void)flags;
    say("ContentGetValue");
    if (!g_defaults_called) return -5;
    if (index < 0 || index >= FIELD_COUNT) return -1;
#ifdef ALL_FILES
    const char* slash = strrchr(path, '/');
    snprintf(value, (size_t)maxlen, "%s", slash ? slash + 1 : path);
    return 8;
#elif defined(FULL)
    char text[64];
    file_text(path, text, sizeof text);
    if (strcmp(text, "EMPTY") == 0) return -3;
    if (strcmp(text, "ERROR") == 0) return -2;
    int zero = strcmp(text, "ZERO") == 0;
    switch (kFields[index].type) {
    case 1:
        *(int32_t*)value = zero ? 0 : 42;
        return 1;
    case 2:
        *(int64_t*)value = zero ? 0 : 5000000000LL;
        return 2;
    case 3:
        *(double*)value = zero ? 0.0 : 2.5;
        return 3;
    case 4: {
        Date d = {2004, 3, 5};
        memcpy(value, &d, sizeof d);
        return 4;
    }
    case 5: {
        Time t = {7, 5, 9};
        memcpy(value, &t, sizeof t);
        return 5;
    }
    case 6:
        *(int32_t*)value = zero ? 0 : 1;
        return 6;
    case 7:
        snprintf(value, (size_t)maxlen, "%s", "Stereo");
        return 7;
    case 8:
        snprintf(value, (size_t)maxlen, "%s", zero ? "" : "Hello");
        return 8;
    case 9:
        snprintf(value, (size_t)maxlen, "%s", "full text");
        return 9;
    case 10: {
        /* 2020-01-02 03:04:05 UTC as a FILETIME. */
        uint64_t ft = (1577934245ULL + 11644473600ULL) * 10000000ULL;
        memcpy(value, &ft, sizeof ft);
        return 10;
    }
    case 11: {
        static const uint16_t w[] = {0x57, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0}; /* "Wé€😀" */
        memcpy(value, w, sizeof w);
        return 11;
    }
    }
    return -1;
#else
    (void)path, (void)value, (void)maxlen;
    return 1;
#endif
}
#endif

#ifdef WIDE_ONLY
EXPORT int ContentGetValueW(uint16_t* path, int index, int unit, void* value, int maxlen, int flags)
{
    (void)unit, (void)flags;
    if (!g_defaults_called || index != 0) return -1;
    size_t n = 0;
    while (path[n] && (n + 1) * 2 < (size_t)maxlen)
        ++n;
    memcpy(value, path, n * 2);
    ((uint16_t*)value)[n] = 0;
    return 11;
}
#endif
