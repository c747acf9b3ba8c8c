#pragma once
// The files the desktop is asked to open, recorded instead of opened (QDesktopServices' handler).

#include <QList>
#include <QObject>
#include <QUrl>

class AbreArquivoDanfe : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }
};
