// platform/core/ctypes.hpp
//
// The C interface types under their platform names, as aliases of the C types themselves, so that
// a value passes to and from the C library unchanged. Several are the same C++ type on Linux
// x86-64 (`CLong`, `CPtrdiff`, `CIntPtr`, `CTime` and `Int` are all `long`).
//
//   namespace platform = foundry::platform;
//   platform::CInt n = ::abs(platform::CInt{-3});   // 3
//   static_assert(sizeof(platform::CSize) == 8);
#pragma once

#include <sys/types.h>

#include <csetjmp>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace foundry::platform {

using CChar = char;
using CSChar = signed char;
using CUChar = unsigned char;
using CShort = short;
using CUShort = unsigned short;
using CInt = int;
using CUInt = unsigned int;
using CLong = long;
using CULong = unsigned long;
using CLLong = long long;
using CULLong = unsigned long long;
using CPtrdiff = std::ptrdiff_t;
using CSize = std::size_t;
using CWchar = wchar_t;
using CSigAtomic = std::sig_atomic_t;
using CIntPtr = std::intptr_t;
using CUIntPtr = std::uintptr_t;
using CIntMax = std::intmax_t;
using CUIntMax = std::uintmax_t;
using CClock = std::clock_t;
using CTime = std::time_t;
using CUSeconds = ::useconds_t;
using CSUSeconds = ::suseconds_t;
using CFloat = float;
using CDouble = double;
using CBool = bool;
using CFile = std::FILE;
using CFpos = std::fpos_t;
using CJmpBuf = std::jmp_buf;

}  // namespace foundry::platform
