// One whole run of the program as main() runs it, with a script for the user:
// the first trick starts by itself, then ten more tricks each followed by a
// reveal, a second reveal in a row, and closing the main window, which ends
// the event loop. Exits 0 only when every step did what it should. CTest runs
// it plainly and under valgrind's memcheck.
#include "tests/shared/support/programsession.h"

#include "app/application.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace korvalin;

namespace {

constexpr int MoreTricks = 10;

class SessionScript : public QObject {
public:
    explicit SessionScript(ProgramSession& session) : m_s(session)
    {
        QTimer::singleShot(0, this, &SessionScript::step);
        // Far beyond what the run takes even under valgrind: only a hang gets here.
        QTimer::singleShot(170 * 1000, this, [this] {
            fail("the session did not end in time");
            m_s.form().close();
        });
    }

    int failures() const { return m_failures; }
    bool finished() const { return m_finished; }

private:
    void step()
    {
        RecordingEngine& engine = m_s.engine();
        TForm1& form = m_s.form();
        if (engine.tricksDone() == 0 || engine.running() > 0) {
            QTimer::singleShot(5, this, &SessionScript::step); // the first trick is still on
            return;
        }
        expectDealt(QStringLiteral("the first trick"));
        reveal(QStringLiteral("the first trick"));
        for (int i = 1; i <= MoreTricks; ++i) {
            const QString which = QStringLiteral("trick %1").arg(i + 1);
            const int before = engine.tricksDone();
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton); // returns once its three boxes are closed
            if (engine.tricksDone() != before + 1)
                fail(which + QStringLiteral(" did not run"));
            expectDealt(which);
            reveal(which);
        }
        reveal(QStringLiteral("the second reveal in a row"));
        if (m_s.activations() != 1)
            fail(QStringLiteral("the activation handler ran %1 times").arg(m_s.activations()));
        m_finished = true;
        form.close(); // ends the event loop
    }

    void expectDealt(const QString& which)
    {
        if (const QString wrong = m_s.cellMismatch(); !wrong.isEmpty())
            fail(which + QStringLiteral(": ") + wrong);
        if (m_s.form().focusWidget() != m_s.form().BitBtn1)
            fail(which + QStringLiteral(": the focus is not on the guess button"));
        QString disagreement;
        m_keyCells = m_s.keyCellsText(&disagreement);
        if (!disagreement.isEmpty())
            fail(which + QStringLiteral(": ") + disagreement);
    }

    void reveal(const QString& which)
    {
        const int before = m_s.engine().revealsDone();
        QTest::mouseClick(m_s.form().BitBtn1, Qt::LeftButton);
        if (m_s.engine().revealsDone() != before + 1)
            fail(which + QStringLiteral(": the guess button did not reveal"));
        if (const QString left = m_s.nonEmptyCell(); !left.isEmpty())
            fail(which + QStringLiteral(": after the reveal ") + left);
        // Against the key cells as the user saw them, not the engine's own secret.
        if (const QString wrong = m_s.revealMismatch(m_keyCells); !wrong.isEmpty())
            fail(which + QStringLiteral(": ") + wrong);
    }

    void fail(const QString& what)
    {
        ++m_failures;
        std::fprintf(stderr, "scripted session: %s\n", qPrintable(what));
    }

    ProgramSession& m_s;
    QString m_keyCells; // what the key cells showed at the last deal
    int m_failures = 0;
    bool m_finished = false;
};

} // namespace

int main(int argc, char** argv)
{
    Application app(argc, argv);
    int failures = 0;
    bool finished = false;
    int boxes = 0;
    {
        ProgramSession session(app, 7);
        SessionScript script(session);
        session.form().show();
        app.runEventLoop();
        failures = script.failures();
        finished = script.finished();
        boxes = session.closer().closed();
    }
    std::printf("scripted session: %d boxes closed, %s\n", boxes, finished && !failures ? "all steps right" : "FAILED");
    return finished && failures == 0 ? 0 : 1;
}
