// The program put together the way main() does it, on the test's application
// object, with a recording engine, a pinned generator and a notice watcher that closes every box.
// One per process: the shell takes its main window once.
#pragma once

#include "tests/shared/fakes/recordingengine.h"
#include "tests/shared/fakes/seededrandom.h"
#include "tests/shared/support/noticewatcher.h"
#include "ui/form1.h"

#include <QString>
#include <QWidgetList>

#include <cstdint>

namespace korvalin {
class Application;
}

// Every widget of the program, without the one stand-in for the screen that
// Qt makes the first time a popup asks where the screen is.
QWidgetList programWidgets();

class ProgramSession {
public:
    ProgramSession(korvalin::Application& app, std::uint64_t seed);

    // Shows the window as start-up does; true once the first trick is dealt.
    bool start(int timeoutMs = 60000);

    TForm1& form() { return m_form; }
    RecordingEngine& engine() { return m_engine; }
    NoticeWatcher& closer() { return m_closer; }
    SeededRandom& random() { return m_random; }

    // How often the shell called the activation handler, and whether it is running now.
    int activations() const { return m_activations; }
    bool inActivation() const { return m_inActivation; }

    // Empty when every cell shows the text the engine last wrote into it;
    // otherwise a description of the first cell that does not.
    QString cellMismatch() const;
    // Empty when every cell is empty; otherwise the first one that is not.
    QString nonEmptyCell() const;
    // The text the ten key cells show, read from the cells, and whether all ten
    // show the same; a description of the first that differs in *disagreement.
    QString keyCellsText(QString* disagreement) const;
    // Empty when the last box closed named the symbol the key cells showed,
    // as the user saw both; otherwise what it showed against what they showed.
    QString revealMismatch(const QString& keyCells) const;

private:
    SeededRandom m_random;
    korvalin::Trick m_trick;
    RecordingEngine m_engine;
    TForm1 m_form;
    NoticeWatcher m_closer;
    int m_activations = 0;
    bool m_inActivation = false;
};
