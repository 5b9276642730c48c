// tests/app/QtWaits.h: acting on a modal widget or popup menu once it shows, for tests
// that start one with a call that only returns when it closes.
#pragma once
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>

// A handler whose check failed leaves its widget open: it is closed here, so the call
// that showed it returns and the test fails at once, not at the watchdog's limit.
inline void CloseIfFailed(const QPointer<QWidget>& p) {
    if (!QTest::currentTestFailed() || !p || !p->isVisible()) return;
    if (auto* pDialog = qobject_cast<QDialog*>(p.data()))
        pDialog->reject();
    else
        p->close();
}

// Runs fn on the first visible modal widget (box or dialog) that passes accept.
inline void WhenModal(std::function<bool(QWidget*)> accept, std::function<void(QWidget*)> fn) {
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, accept, fn] {
        QPointer<QWidget> p = QApplication::activeModalWidget();
        if (!p || !p->isVisible() || !accept(p)) return;
        pTimer->stop();
        pTimer->deleteLater();
        fn(p);
        CloseIfFailed(p);
    });
    pTimer->start();
}

// Runs fn on the modal widget once it shows.
inline void WhenModal(std::function<void(QWidget*)> fn) {
    WhenModal([](QWidget*) { return true; }, std::move(fn));
}

// Runs fn on the popup menu once it shows.
inline void WhenPopup(std::function<void(QMenu*)> fn) {
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fn] {
        QPointer<QMenu> p = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!p || !p->isVisible()) return;
        pTimer->stop();
        pTimer->deleteLater();
        fn(p);
        CloseIfFailed(p.data());
    });
    pTimer->start();
}
