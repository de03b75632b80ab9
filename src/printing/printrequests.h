#pragma once
// What the program asks the print service, and the answers, as plain
// values. Every request runs on the bounded worker (printworker.h) over a
// connection of its own: the window never waits longer than the limits,
// and nothing here falls back to a connection without them.

#include <QByteArray>
#include <QList>
#include <QMarginsF>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

namespace tav::printservice {

// Options and queue names (printoptions.cpp) -------------------------------

// Options as name and value, in the order they apply: a later one of the
// same name takes the earlier one's place.
using OptionList = QList<QPair<QByteArray, QByteArray>>;
// `options` with `name` set to `value` (appended, or replacing the one there).
void setOption(OptionList& options, const QByteArray& name, const QByteArray& value);
// The value `name` has in `options`: the last one given; empty when none.
QByteArray optionValue(const OptionList& options, const QByteArray& name);

// "name/instance" or "name": its parts.
struct Destination {
    QString name;
    QString instance;
    static Destination parse(const QString& queue);
};

// The colour a print asks for: the queue's own (its default, or what the
// user saved for it), colour, or grey.
enum class ColourMode { Queue, Colour, Grey };

// The printer list (printsurvey.cpp) ---------------------------------------

// One queue of the service.
struct Queue {
    enum class State { Idle, Printing, Paused };
    QString name;
    QString info;     // its description; may be empty
    QString location; // may be empty
    State state = State::Idle;
    bool accepting = true;
};

// The service's queues as they are now.
struct Survey {
    bool answered = false;
    bool abandoned = false; // given up because the program or its window went
    QString error;        // why not, when it did not answer
    QList<Queue> queues;  // instances are the user's own, not listed
    QString defaultQueue; // "name" or "name/instance"; empty when none
    bool has(const QString& queue) const; // the queue of "name[/instance]" is listed
    const Queue* find(const QString& queue) const;
    // Why a print to `queue` is refused, as this answer has it: the queue is
    // gone, or takes no jobs; empty when neither, or when it did not answer.
    QString refusal(const QString& queue) const;
};

// A queue's description (printdescription.cpp) ----------------------------

// A paper a queue takes, as the paper stands upright: its size and the
// border the printer cannot print, in points.
struct Media {
    QByteArray name; // PWG name: "iso_a4_210x297mm"
    QString label;   // "A4"
    QSizeF size;
    QMarginsF border;
    QByteArray keyword; // the driver's own (its PageSize choice); empty: the service's alone
    // The service names one of the driver's papers listed before, of this
    // size, alike and prints that one under the name: this one needs its
    // keyword.
    bool alias = false;
};

// One of the driver's own options (resolution, media type, quality, ...).
struct Property {
    struct Choice {
        QByteArray keyword;
        QString label;
    };
    QByteArray keyword; // "Resolution"
    QString label;      // "Output Resolution"
    QString group;      // the driver's group it is listed in ("General"); empty: none
    QList<Choice> choices;
    QByteArray current; // the queue's default, or what the user saved
};

// What one queue prints with and offers.
struct Description {
    bool answered = false;
    bool abandoned = false; // given up because the program or its window went
    QString error;
    QString queue; // as asked: "name" or "name/instance"
    QList<Media> media;
    QByteArray defaultMedia;
    QByteArray defaultKeyword;  // the driver's keyword of the default paper; empty: as its name says
    bool landscape = false;     // its default orientation
    bool colourCapable = false;
    bool colour = false;        // its default colour mode is colour
    QStringList sides;          // sides-supported; empty or "one-sided" alone: no two-sided
    QString sidesDefault;
    QList<Property> properties; // the driver's own options
    OptionList saved;           // the user's saved options for the queue
    // The colour the user saved (print-color-mode, or the driver's own colour
    // option); Queue when none.
    ColourMode savedColour = ColourMode::Queue;
    // The driver's own colour option, whatever it calls it ("ColorModel",
    // "ARCMode"), and its choices that print grey and in colour: the one
    // saved or its default where that is one, else the first it lists;
    // empty where it has none.
    QByteArray colourOption;
    QByteArray driverGrey, driverColour;
    // What the driver prints by its option's choice saved or its default,
    // an automatic one counting as colour; Queue where it has no such option.
    ColourMode driverAsIs = ColourMode::Queue;
    // The colour a print goes out in when it asks for none: what the user
    // saved, else the queue's own; grey on a printer without colour.
    ColourMode colourAsIs() const;
    bool twoSided() const;      // one of its sides is two-sided
    // The paper of the driver's `keyword` under `name`; without a keyword,
    // the one the service prints under that name.
    const Media* mediaNamed(const QByteArray& name, const QByteArray& keyword = {}) const;
    // The default paper; A4 with a default border when the queue names none.
    Media defaultPaper() const;
};

// A4 with the border every printer can print within, for a printer that
// has not answered yet.
Media fallbackPaper();

// The questions, the list's (printsurvey.cpp) and a queue's
// (printdescription.cpp) -------------------------------------------------

// Asks for the queues and the default one; waits at most the limits while
// the window goes on. Gives up at once while the service is known not to
// answer (printworker.h).
// `owner`: the window the call is for; closing it gives the call up.
Survey survey(const QObject* owner = nullptr);
// Asks what `queue` prints with and offers, its driver's options included.
Description describe(const QString& queue, const QObject* owner = nullptr);

// The same without waiting: `done` runs on the window's thread once the
// service has answered or the call is given up, unless `context` is gone
// by then.
void askSurvey(QObject* context, std::function<void(const Survey&)> done);
void askDescription(QObject* context, const QString& queue, std::function<void(const Description&)> done);

// A print's job (printsubmit.cpp) ------------------------------------------

struct JobOptions {
    // 0: as the saved options say (else 1).
    int copies = 0;
    bool collate = true;
    // "one-sided", "two-sided-long-edge", "two-sided-short-edge"; empty: as saved, else the queue's own.
    QString sides;
    // Queue: the print asks for none; what was saved, else the queue's default, holds.
    ColourMode colour = ColourMode::Queue;
    // The driver's own choice of its colour option (`colourOption`) for the
    // colour the print goes out in: the service maps a colour mode to few
    // drivers'. Empty: none; the saved one, else the driver's default, holds.
    QByteArray colourOption = "ColorModel";
    QByteArray colourModel;
    // The pages are drawn turned: the job asks for them as they are.
    bool landscape = false;
    // A paper was set for the print; its PWG name, empty for a size of no
    // standard paper. Not set: as saved, else the queue's own.
    bool paperSet = false;
    QByteArray media;
    // Both 0: every page.
    int fromPage = 0, toPage = 0;
    // The driver's options chosen in the printer's properties.
    OptionList options;
};

struct JobAnswer {
    int id = 0;    // the service's job number; 0 when no job was made
    QString error; // the service's reason when id is 0
    bool abandoned = false; // given up because the program or its window went
    // Let go, but the service did not answer and could not say since what
    // came of the job: it may have printed.
    bool uncertain = false;
    // Made and left held by the service, which did not carry out its
    // release, not even sent again: not printed, and withdrawn (`error`
    // says so).
    bool held = false;
    bool ok() const { return id > 0; }
};

// Sends a whole PDF document to `queue` ("name" or "name/instance") as one
// job named `title`, carrying an identity of its own (job-uuid), with the
// user's saved options for the queue as they stand when the job is made,
// and `options` over them (jobOptions()). The job is
// held until the whole document is in, and only then let go, so that a
// call given up half-way prints nothing: what it left at the service is
// withdrawn, by that identity alone (printwithdrawal.h). Waits at most the
// limits. `owner`: the window the print belongs to; closing it gives the
// print up until the job is let go; closed after, the print goes out whole
// and the answer is `abandoned`. Once the release has gone out the job is
// the service's and never withdrawn: when its answer does not come, the job
// is looked up, and a job let go is a print that went out.
JobAnswer submitPdf(const QString& queue, const QString& title, const QByteArray& pdf, const JobOptions& options,
                    const QObject* owner = nullptr);

} // namespace tav::printservice
