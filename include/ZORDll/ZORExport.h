// Marks the module's exported classes: exported while the module itself is built
// (ZORDLL_BUILDING, set by its build), imported by hosts.
#pragma once

#if defined(_WIN32)
#ifdef ZORDLL_BUILDING
#define ZORDLL_API __declspec(dllexport)
#else
#define ZORDLL_API __declspec(dllimport)
#endif
#else
#define ZORDLL_API __attribute__((visibility("default")))
#endif
