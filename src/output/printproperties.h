#pragma once
// A printer's driver options, as its driver offers them: a tab for each of
// the driver's groups, in its order, with the driver's own words for the
// options and their choices. Each tab scrolls down where the screen is too
// small for it, never sideways, and every label stays whole; the fields are
// as wide as the longest choice, as far as the screen's width allows. A
// tab's fields are made when it is first shown, a part at a time: a driver
// of thousands of options opens as fast as one of a few. Tab goes through
// the fields, then the buttons; Ctrl+Tab and Ctrl+PgDown (Ctrl+Shift+Tab,
// Ctrl+PgUp back) change tabs wherever the focus is.

#include "printing/printrequests.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QScreen;
class QTabWidget;

namespace tav {

// The part of `screen`'s available area a window is fitted in, in logical
// pixels that hold in its device pixels. At a fractional ratio the area's
// edge and the frame's edge are each rounded to logical pixels (half a
// pixel each at most) and the window's place and size to device pixels
// (under a logical pixel together): the area is taken two logical pixels in
// from each edge.
QRect areaWithin(const QScreen* screen);
// The room a window framed by `frame` has there.
QSize roomWithin(const QScreen* screen, const QMargins& frame);

class PrintProperties : public QDialog {
public:
    // `chosen`: the choices made in this print so far, by keyword; an option
    // not there opens on its `current`.
    PrintProperties(QWidget* parent, const QString& queue, const QList<printservice::Property>& properties,
                    const QHash<QByteArray, QByteArray>& chosen);

    // The options whose choice the user changed, and the choice.
    QList<QPair<QByteArray, QByteArray>> changes() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Makes the fields of a page's options, the first time it is shown.
    void fill(int page);
    int rowSpacing() const;
    void fitScreen(bool grow);
    // Shows the tab `by` tabs on, round from the last to the first.
    void turnTab(int by);

    struct Box {
        QByteArray keyword;
        QComboBox* box;
        int shown; // the choice it opened on
    };
    struct Page {
        QWidget* fields;
        QWidget* view; // the scroll area it lies in
        QList<int> options; // into properties_: those whose fields are still to be made
        QList<QComboBox*> boxes; // its fields made, in order
        bool started = false; // its first fields are made
    };
    QList<printservice::Property> properties_;
    QHash<QByteArray, QByteArray> chosen_;
    QList<Page> pages_;
    QList<Box> boxes_;
    QSize fieldSize_;
    int labelRoom_ = 0;
    int labelWidth_ = 0;
    int restOf_ = -1; // the page whose other fields are made once the window is painted
    bool exposeWatched_ = false;
    bool placePending_ = false; // not moved inside the screen while it was being framed
    QTabWidget* tabs_ = nullptr; // none with one page
    QList<QWidget*> lastStops_;  // after the fields as Tab goes round
};

} // namespace tav
