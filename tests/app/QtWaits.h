// tests/app/QtWaits.h: acting on a modal widget or popup menu once it shows, for tests
// that start one with a call that only returns when it closes.
#pragma once
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs fn on the modal widget (box or dialog) once it shows.
inline void WhenModal(std::function<void(QWidget*)> fn) {
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fn] {
        QWidget* p = QApplication::activeModalWidget();
        if (!p || !p->isVisible()) return;
        pTimer->stop();
        pTimer->deleteLater();
        fn(p);
    });
    pTimer->start();
}

// Runs fn on the popup menu once it shows.
inline void WhenPopup(std::function<void(QMenu*)> fn) {
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, fn] {
        auto* p = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!p || !p->isVisible()) return;
        pTimer->stop();
        pTimer->deleteLater();
        fn(p);
    });
    pTimer->start();
}
