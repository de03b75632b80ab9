#include "output/services.h"

#include "common/runtime.h"
#include "common/safefile.h"
#include "output/saving.h"
#include "output/printdialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

namespace tav {

QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return out;
}

namespace {

// The platform's save dialog, refusing a name in a folder that does not
// exist when the flags ask for that: the dialog stays open.
class SaveDialog : public QFileDialog {
public:
    SaveDialog(QWidget* parent, const QString& title, int flags) : QFileDialog(parent, title), flags_(flags) {}
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!files.isEmpty() && !saveNameAccepted(flags_, files.constFirst()))
            return;
        QFileDialog::accept();
    }

private:
    int flags_;
};

class QtDialogs : public Dialogs {
public:
    std::optional<QString> showSave(QWidget* parent, const SaveRequest& r) override
    {
        SaveDialog d(parent, r.title, r.flags);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        d.setNameFilters(nameFilters(r.filter));
        QString ext = r.defaultExt;
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        d.setDefaultSuffix(ext);
        if (!r.fileName.isEmpty())
            d.selectFile(r.fileName);
        for (;;) {
            if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
                return std::nullopt;
            // A native dialog closes without asking accept().
            if (saveNameAccepted(r.flags, d.selectedFiles().constFirst()))
                return d.selectedFiles().constFirst();
        }
    }

    // The program's own print dialog: it asks the service in the
    // background, so that it never waits on it.
    bool showPrinter(QWidget* parent, int flags, const QString& title, PrintChoice& choice) override
    {
        Printer& p = printer();
        PrintDialogRequest r;
        r.title = title;
        r.flags = flags;
        r.queue = choice.queue.isEmpty() ? p.current() : choice.queue;
        r.proposedFile = choice.file.isEmpty() ? proposedPdf(printJobName()) : choice.file;
        r.start = choice;
        const std::optional<PrintChoice> got = execPrintDialog(parent, r, serviceSource());
        if (!got)
            return false;
        choice = *got;
        if (!choice.queue.isEmpty())
            p.choose(choice.queue);
        return true;
    }
};

// The print service as the print dialog's source.
class ServiceSource : public PrintDialogSource {
public:
    void survey(QObject* context, std::function<void(const printservice::Survey&)> done) override
    {
        printservice::askSurvey(context, std::move(done));
    }
    void describe(QObject* context, const QString& queue,
                  std::function<void(const printservice::Description&)> done) override
    {
        printservice::askDescription(context, queue, std::move(done));
    }
};

// Made on first use and let go before the application goes, so that the
// printer is never torn down after the window system.
SystemPrinter& systemPrinter()
{
    static SystemPrinter* p = nullptr;
    if (!p) {
        p = new SystemPrinter();
        qAddPostRoutine([] {
            delete p;
            p = nullptr;
        });
    }
    return *p;
}

class QtClipboard : public Clipboard {
public:
    void clear() override { QApplication::clipboard()->clear(); }
    void setImage(const QImage& image) override { QApplication::clipboard()->setImage(image); }
    QImage image() const override { return QApplication::clipboard()->image(); }
};

Dialogs* g_dialogs = nullptr;
Printer* g_printer = nullptr;
Clipboard* g_clipboard = nullptr;
QString g_printSource;

} // namespace

PrintDialogSource& serviceSource()
{
    static ServiceSource s;
    return s;
}

Dialogs& dialogs()
{
    static QtDialogs qt;
    return g_dialogs ? *g_dialogs : qt;
}
void setDialogs(Dialogs* d) { g_dialogs = d; }

Printer& printer() { return g_printer ? *g_printer : systemPrinter(); }
void setPrinter(Printer* p) { g_printer = p; }

Clipboard& clipboard()
{
    static QtClipboard qt;
    return g_clipboard ? *g_clipboard : qt;
}
void setClipboard(Clipboard* c) { g_clipboard = c; }

void preparePrint(const QWidget* window)
{
    if (window)
        g_printSource = window->windowTitle().trimmed();
    printer().refresh();
}

QString printJobName()
{
    const QString program = QStringLiteral("Tavrelo");
    return g_printSource.isEmpty() ? program : program + QStringLiteral(" - ") + g_printSource;
}

// A file named after the print in the user's documents folder (the home
// folder when there is none).
QString proposedPdf(const QString& title)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = title;
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name.prepend(QStringLiteral("Tavrelo"));
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

} // namespace tav
