#pragma once
// Base of every error the system raises with a message, and the silent abort.

#include <QString>
#include <exception>

namespace core {

// An error carrying the text the user (or the error display) sees.
class Exception : public std::exception {
public:
    explicit Exception(QString message)
        : m_message(std::move(message))
        , m_utf8(m_message.toUtf8()) {}
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Conversion error: a text that had to be read as a number holds something else.
class EConvertError : public Exception {
public:
    explicit EConvertError(QString message)
        : Exception(std::move(message)) {}
};

// The texts of a value that does not convert, in the words a clerk reads.
inline QString TextoNaoInteiro(const QString& valor) {
    return QStringLiteral("'%1' não é um valor inteiro válido").arg(valor);
}
inline QString TextoNaoNumero(const QString& valor) {
    return QStringLiteral("'%1' não é um número válido").arg(valor);
}
inline QString TextoNaoData(const QString& valor) {
    return QStringLiteral("'%1' não é uma data válida").arg(valor);
}
inline QString TextoNaoDataHora(const QString& valor) {
    return QStringLiteral("'%1' não é uma data e hora válida").arg(valor);
}

// The silent abort: ends the current user action; never shown by the error display.
class EAbort : public Exception {
public:
    EAbort()
        : Exception(QStringLiteral("Operation aborted")) {}
};

[[noreturn]] inline void Abort() {
    throw EAbort();
}

} // namespace core
