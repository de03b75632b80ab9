#pragma once
// The program's own print dialog. Qt's asks the print service on the
// window's thread with no time limit, so a service that hangs freezes the
// program; this one fills itself only from calls that answer later, and
// stays live (Cancel and Escape at once) however long the service takes.

#include "output/printchoice.h"
#include "printing/printrequests.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTimer;
class QWidget;

namespace tav {

// Where the dialog gets its answers; each call returns at once and calls
// `done` later on the window's thread (or never, if the service never
// answers), unless `context` is destroyed first.
class PrintDialogSource {
public:
    virtual ~PrintDialogSource() = default;
    virtual void survey(QObject* context, std::function<void(const printservice::Survey&)> done) = 0;
    virtual void describe(QObject* context, const QString& queue,
                          std::function<void(const printservice::Description&)> done) = 0;
};

// The print service itself (its bounded, asynchronous calls).
PrintDialogSource& serviceSource();

struct PrintDialogRequest {
    QString title;        // empty: "Print" ("Print Setup" with flag 64)
    int flags = 0;        // 4: no "selection" choice (never offered); 64: printer set-up
    QString queue;        // the printer to preselect; empty: the service's default
    QString proposedFile; // the file offered by "Print to file (PDF)"
    int lastPage = 0;     // the document's pages when known (0: unknown), caps From/To
    // Where the fields start, in place of the printer's defaults and what
    // the user saved for it: what the print's window has chosen so far. It
    // holds for the printer it names (for any when it names none), and a
    // paper only where that printer offers it; a file selects the file entry.
    PrintChoice start;
};

// Shows the dialog modal to `parent`: the choice, or nothing when cancelled.
std::optional<PrintChoice> execPrintDialog(QWidget* parent, const PrintDialogRequest& request,
                                           PrintDialogSource& source);

class PrintDialog : public QDialog {
    Q_OBJECT
public:
    PrintDialog(QWidget* parent, const PrintDialogRequest& request, PrintDialogSource& source);
    ~PrintDialog() override;

    // What Print chose; nothing before Print or after Cancel.
    const std::optional<PrintChoice>& choice() const { return choice_; }
    // The text of the "Print to file (PDF)" entry, the list's last.
    static QString fileEntryText();

    void done(int result) override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void build();
    // The pieces build() makes, in its order.
    void addPrinterRows(QFormLayout* form);
    void addPaperRows(QFormLayout* form);
    void addCopiesRow(QFormLayout* form);
    void addPagesRow(QFormLayout* form);
    void addDriverRows(QFormLayout* form);
    void layOut(QWidget* fields);
    void orderTabs();
    void connectFields();
    void startFromRequest();
    void surveyed(const printservice::Survey& survey);
    // A later survey: the entries' states as they are now.
    void resurveyed(const printservice::Survey& survey);
    void printerChanged();
    void described(int serial, const printservice::Description& d);
    void showFilePapers();
    void setWaiting(bool waiting);
    void showProperties();
    void browse();
    void print();
    // `file` may be printed to: one the writer takes, and one already there
    // only once the user agreed to replace it. Else the status says why.
    bool fileTaken(const QString& file);
    // The copies a printer starts from; a number the user set stays.
    void startCopies(int copies);
    // The request's starting choice over the fields just set for `queue`
    // (empty: the file entry).
    void applyStart(const QString& queue);
    void fitScreen();
    // Grows the dialog, as far as its screen allows, until its fields need
    // no scroll bar beside a status of any length.
    void growToContent();
    bool fileEntrySelected() const;

    PrintDialogRequest request_;
    PrintDialogSource& source_;
    std::optional<PrintChoice> choice_;
    bool closed_ = false;
    bool surveyed_ = false;
    bool userPicked_ = false; // the user chose an entry before the survey answered
    bool screenWatched_ = false;
    QMargins fittedFrame_; // the frame the dialog was last fitted to the screen with
    QSize otherAnswer_;    // the last size the window system gave other than the one asked
    // Each description asked for has a number: only the latest one's answer
    // is taken, so a late answer for a queue left behind changes nothing.
    int serial_ = 0;
    printservice::Survey survey_; // the latest that answered
    int copiesStart_ = 1;          // the copies shown before the user set any
    int colourStart_ = -1;         // the colour shown before the user set any
    QString replaceAsked_;         // a file the save dialog asked to replace
    QString surveyStatus_; // what the survey's answer says, shown with the file entry
    std::optional<printservice::Description> description_; // of the selected queue
    QHash<QByteArray, QByteArray> propertyChoices_;         // keyword -> choice differing from `current`

    QScrollArea* scroll_ = nullptr;
    QComboBox* printer_ = nullptr;
    QLineEdit* fileName_ = nullptr;
    QPushButton* browse_ = nullptr;
    QComboBox* paper_ = nullptr;
    QComboBox* orientation_ = nullptr;
    QSpinBox* copies_ = nullptr;
    QCheckBox* collate_ = nullptr;
    QRadioButton* pagesAll_ = nullptr;
    QRadioButton* pagesRange_ = nullptr;
    QSpinBox* fromPage_ = nullptr;
    QSpinBox* toPage_ = nullptr;
    QComboBox* sides_ = nullptr;
    QComboBox* colour_ = nullptr;
    QPushButton* properties_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* relisten_ = nullptr; // asks the service again: until it answers, then for the states
};

// The text a queue is listed with: its name ("name" or "name/instance"),
// its state and what it is and where, or that it does not answer.
QString queueEntryText(const QString& queue, const printservice::Queue& q, bool answering = true);
// The queue a dialog opens on: `requested` when its queue is listed (an
// instance kept), else the service's default when listed, else the first;
// empty when none is listed.
QString preselectedQueue(const printservice::Survey& survey, const QString& requested);

} // namespace tav
