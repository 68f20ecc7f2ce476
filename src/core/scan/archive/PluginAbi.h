#pragma once
// The binary interface of packer (".wcx") and content (".wdx") plug-ins as Linux builds of them
// export it: plain C calls of the System V AMD64 ABI, 32-bit int and BOOL, 64-bit pointers and
// handles, wide texts as UTF-16 code units (never wchar_t).
//
// Header records are declared only up to FileAttr. Plug-ins disagree about what follows (packed or
// natural alignment, with or without the reserved tail), so callers hand them a zeroed buffer of
// kHeaderBufferSize bytes and read nothing past FileAttr.

#include <cstddef>
#include <cstdint>

namespace dexorin::plugin {

using WChar = std::uint16_t;
using Handle = void*;

inline constexpr int kMaxPath = 260;

// Results of ReadHeader / ProcessFile.
inline constexpr int E_SUCCESS = 0;
inline constexpr int E_END_ARCHIVE = 10;
// OpenArchive modes and ProcessFile operations.
inline constexpr int PK_OM_LIST = 0;
inline constexpr int PK_SKIP = 0;

// Comfortably larger than the widest header layout any plug-in writes.
inline constexpr std::size_t kHeaderBufferSize = 16384;

struct TOpenArchiveData {
    char* ArcName;
    int OpenMode;
    int OpenResult;
    char* CmtBuf;
    int CmtBufSize;
    int CmtSize;
    int CmtState;
};

struct TOpenArchiveDataW {
    WChar* ArcName;
    int OpenMode;
    int OpenResult;
    WChar* CmtBuf;
    int CmtBufSize;
    int CmtSize;
    int CmtState;
};

// The part of the classic header every layout agrees on.
struct THeaderPrefix {
    char ArcName[260];
    char FileName[260];
    std::int32_t Flags;
    std::int32_t PackSize;
    std::int32_t UnpSize;
    std::int32_t HostOS;
    std::int32_t FileCRC;
    std::int32_t FileTime;
    std::int32_t UnpVer;
    std::int32_t Method;
    std::int32_t FileAttr;
};

// The part of the extended header (narrow or wide names) every layout agrees on.
template <typename Char>
struct THeaderExPrefix {
    Char ArcName[1024];
    Char FileName[1024];
    std::int32_t Flags;
    std::uint32_t PackSize;
    std::uint32_t PackSizeHigh;
    std::uint32_t UnpSize;
    std::uint32_t UnpSizeHigh;
    std::int32_t HostOS;
    std::int32_t FileCRC;
    std::int32_t FileTime;
    std::int32_t UnpVer;
    std::int32_t Method;
    std::int32_t FileAttr;
};

// PackSetDefaultParams / ContentSetDefaultParams argument. DWORD is 32 bits here, as the hosts
// that load these plug-ins on Linux define it.
struct TDefaultParams {
    std::int32_t Size;
    std::uint32_t PluginInterfaceVersionLow;
    std::uint32_t PluginInterfaceVersionHi;
    char DefaultIniName[kMaxPath];
};

// Callbacks the host hands to a packer plug-in.
using ChangeVolProc = int (*)(char* arcName, int mode);
using ChangeVolProcW = int (*)(WChar* arcName, int mode);
using ProcessDataProc = int (*)(char* fileName, int size);
using ProcessDataProcW = int (*)(WChar* fileName, int size);

// Packer exports.
using OpenArchiveFn = Handle (*)(TOpenArchiveData*);
using OpenArchiveWFn = Handle (*)(TOpenArchiveDataW*);
using ReadHeaderFn = int (*)(Handle, void* header);
using ProcessFileFn = int (*)(Handle, int operation, char* destPath, char* destName);
using ProcessFileWFn = int (*)(Handle, int operation, WChar* destPath, WChar* destName);
using CloseArchiveFn = int (*)(Handle);
using CanYouHandleThisFileFn = int (*)(char* fileName);
using CanYouHandleThisFileWFn = int (*)(WChar* fileName);
using SetChangeVolProcFn = void (*)(Handle, ChangeVolProc);
using SetChangeVolProcWFn = void (*)(Handle, ChangeVolProcW);
using SetProcessDataProcFn = void (*)(Handle, ProcessDataProc);
using SetProcessDataProcWFn = void (*)(Handle, ProcessDataProcW);
using SetDefaultParamsFn = void (*)(TDefaultParams*);

// Content field types (ContentGetSupportedField results and ContentGetValue results).
inline constexpr int ft_nomorefields = 0;
inline constexpr int ft_numeric_32 = 1;
inline constexpr int ft_numeric_64 = 2;
inline constexpr int ft_numeric_floating = 3;
inline constexpr int ft_date = 4;
inline constexpr int ft_time = 5;
inline constexpr int ft_boolean = 6;
inline constexpr int ft_multiplechoice = 7;
inline constexpr int ft_string = 8;
inline constexpr int ft_fulltext = 9;
inline constexpr int ft_datetime = 10;
inline constexpr int ft_stringw = 11;

// Content exports.
using ContentGetDetectStringFn = int (*)(char* detectString, int maxLen);
using ContentGetSupportedFieldFn = int (*)(int fieldIndex, char* fieldName, char* units, int maxLen);
using ContentGetValueFn = int (*)(char* fileName, int fieldIndex, int unitIndex, void* fieldValue, int maxLen,
                                  int flags);
using ContentGetValueWFn = int (*)(WChar* fileName, int fieldIndex, int unitIndex, void* fieldValue,
                                   int maxLen, int flags);

// Value records of ft_date and ft_time.
struct TDateFormat {
    std::uint16_t Year;
    std::uint16_t Month;
    std::uint16_t Day;
};
struct TTimeFormat {
    std::uint16_t Hour;
    std::uint16_t Minute;
    std::uint16_t Second;
};

} // namespace dexorin::plugin
