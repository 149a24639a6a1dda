#pragma once
// <windows.h> for the test helpers that call the system themselves: without its min and
// max macros and its rarely used parts. Headers that build on it come after this one.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
