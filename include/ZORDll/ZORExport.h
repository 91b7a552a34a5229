/// \file
/// \brief The export macro of the module's classes.
#pragma once

#if defined(_WIN32)
#ifdef ZORDLL_BUILDING
#define ZORDLL_API __declspec(dllexport)
#else
#define ZORDLL_API __declspec(dllimport)
#endif
#else
/// \brief Marks the module's exported classes: dllexport while the module itself is built
/// (ZORDLL_BUILDING, set by its build), dllimport for hosts; default visibility on the
/// simulated platform.
#define ZORDLL_API __attribute__((visibility("default")))
#endif
