/// \file
/// \brief The export macro of the module's classes and the calling convention of its static
/// members.
#pragma once

#if defined(_WIN32)
#ifdef ZORDLL_BUILDING
#define ZORDLL_API __declspec(dllexport)
#else
#define ZORDLL_API __declspec(dllimport)
#endif
#define ZORDLL_CALL __cdecl
#else
/// \brief Marks the module's exported classes: dllexport while the module itself is built
/// (ZORDLL_BUILDING, set by its build), dllimport for hosts; default visibility on the
/// simulated platform.
#define ZORDLL_API __attribute__((visibility("default")))
/// \brief The calling convention of the module's static member functions: __cdecl on
/// Windows, stated so that a host whose default is another one (/Gz, /Gv) calls them as the
/// module exports them; nothing on the simulated platform.
#define ZORDLL_CALL
#endif
