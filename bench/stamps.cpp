// Preloaded into a program that xlaunch starts (XLAUNCH_TIMELINE=1 with --stamps):
// prints, with the same clock and origin as xlaunch's own timeline, the moments at
// which the program calls into Qt for the steps of its start that X events cannot
// show. Each hook forwards to Qt's own function at once.
//
//   libraries loaded          this library's constructor: dynamic linking is done
//   QApplication built        the application object's constructor returned
//   show() called / returned  the first QWidget::show() (the main window's)
//   first text drawn          the first QTextLine::draw (the first label painted)
//   flush                     each QBackingStore::flush (painted pixels sent to X)
//   trick starts              the first QAbstractButton::click() (FormActivate)
//   notice built, exec        each QDialog::exec() (a box built, about to show)
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::int64_t origin()
{
    static const std::int64_t t0 = [] {
        const char* v = std::getenv("XLAUNCH_T0_NS");
        return v ? std::strtoll(v, nullptr, 10) : 0;
    }();
    return t0;
}

void stamp(const char* what)
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const std::int64_t ns = std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    std::fprintf(stderr, "%8.2f ms  %s\n", double(ns - origin()) / 1e6, what);
}

template <typename F> F next(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) {
        std::fprintf(stderr, "stamps: %s not found\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

__attribute__((constructor)) void loaded()
{
    stamp("libraries loaded");
}

} // namespace

extern "C" {

// A QApplication subclass calls the base constructor, a plain QApplication the complete one.
void _ZN12QApplicationC2ERiPPci(void* self, int& argc, char** argv, int flags)
{
    static auto real = next<void (*)(void*, int&, char**, int)>("_ZN12QApplicationC2ERiPPci");
    real(self, argc, argv, flags);
    stamp("QApplication built");
}

void _ZN12QApplicationC1ERiPPci(void* self, int& argc, char** argv, int flags)
{
    static auto real = next<void (*)(void*, int&, char**, int)>("_ZN12QApplicationC1ERiPPci");
    real(self, argc, argv, flags);
    stamp("QApplication built");
}

void _ZN7QWidget4showEv(void* self)
{
    static auto real = next<void (*)(void*)>("_ZN7QWidget4showEv");
    static bool first = true;
    const bool main = first;
    first = false;
    if (main)
        stamp("show() called");
    real(self);
    if (main)
        stamp("show() returned");
}

void _ZNK9QTextLine4drawEP8QPainterRK7QPointF(const void* self, void* painter, const void* pos)
{
    static auto real = next<void (*)(const void*, void*, const void*)>("_ZNK9QTextLine4drawEP8QPainterRK7QPointF");
    static bool first = true;
    if (first)
        stamp("first text drawn");
    first = false;
    real(self, painter, pos);
}

void _ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint(void* self, const void* region, void* window,
                                                           const void* offset)
{
    static auto real =
        next<void (*)(void*, const void*, void*, const void*)>("_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint");
    real(self, region, window, offset);
    stamp("flush");
}

void _ZN15QAbstractButton5clickEv(void* self)
{
    static auto real = next<void (*)(void*)>("_ZN15QAbstractButton5clickEv");
    static bool first = true;
    if (first)
        stamp("trick starts");
    first = false;
    real(self);
}

int _ZN7QDialog4execEv(void* self)
{
    static auto real = next<int (*)(void*)>("_ZN7QDialog4execEv");
    stamp("notice built, exec");
    return real(self);
}
}
