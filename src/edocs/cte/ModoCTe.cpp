/*
 * Picks the mode, environment and service states out of the manager's plain-text replies and
 * shapes texts for display. The status reader consumes its copy of the reply from left to right,
 * so its cuts must follow the order of the markers in the text. The other functions each search
 * the whole text and stand alone.
 */
#include "edocs/cte/ModoCTe.h"

namespace edocs::cte {

namespace {

// Drops the text up to and including `marca` and `depois` characters more; all of it when the
// marker is missing (the manager's contract: a missing marker counts from the start).
void cortaAte(QString& s, const QString& marca, int depois = 0) {
    // With the marker missing, only `depois` characters are dropped, none by default. A cut past
    // the end leaves an empty text.
    const qsizetype i = s.indexOf(marca);
    s = s.mid((i < 0 ? 0 : i + marca.size()) + depois);
}

// The text before `marca`, "|" and ";" as blanks, trimmed.
QString rotulo(const QString& s, const QString& marca) {
    const qsizetype i = s.indexOf(marca);
    QString r = i < 0 ? s : s.left(i);
    return r.replace(QLatin1Char('|'), QLatin1Char(' '))
        .replace(QLatin1Char(';'), QLatin1Char(' '))
        .trimmed();
}

} // namespace

StatusCTe LeStatusCTe(const QString& retorno) {
    StatusCTe st;
    QString s = retorno;
    cortaAte(s, QStringLiteral("AMBIENTE="));
    st.ambiente = rotulo(s, QStringLiteral("MODOATUAL"));
    cortaAte(s, QStringLiteral("MODOATUAL="));
    // Ten characters hold any mode name but keep a later "NORMAL=" key out: "SVCRS|NORMAL=" is cut
    // to "SVCRS|NORM" and is not taken for normal mode.
    const QString proximos = s.left(10).toUpper();
    QString modo;
    if (proximos.contains(u"NORMAL"))
        modo = s.left(6);
    else if (proximos.contains(u"FSDA"))
        modo = s.left(4);
    else if (proximos.contains(u"SVCRS") || proximos.contains(u"SVCSP"))
        modo = s.left(5);
    modo = modo.trimmed().toUpper();
    // An unrecognised mode gives -1.
    st.posicao = modo == u"NORMAL"  ? 0
                 : modo == u"FSDA"  ? 1
                 : modo == u"SVCRS" ? 2
                 : modo == u"SVCSP" ? 3
                                    : -1;
    cortaAte(s, QStringLiteral("SCAN="), 4);
    st.sitScan = rotulo(s, QStringLiteral("NORMAL="));
    // `rotulo` only reads up to the marker, so the text still has to be cut here.
    cortaAte(s, QStringLiteral("NORMAL="), 4);
    st.sitSefaz = rotulo(s, QStringLiteral("[Estatística]"));
    return st;
}

ModoCTe LeModoCTe(const QString& retorno) {
    const QString u = retorno.toUpper();
    if (!u.contains(u"MODOOPERACAO=FSDA"))
        return {QStringLiteral("NORMAL"), {}};
    const qsizetype i = u.indexOf(u"AMBIENTE=");
    // "AMBIENTE=" is 9 characters long, so the code stands at i + 9; anything but '2', even a
    // missing code, is shown as production.
    const QChar ambiente = i < 0 || i + 9 >= u.size() ? QChar() : u.at(i + 9);
    return {QStringLiteral("CONTINGENCIA"),
            ambiente == u'2' ? QStringLiteral("Homologação") : QStringLiteral("Produção")};
}

QString ModoManagerCTe(const QString& descricao) {
    // "SVC-RS" becomes "SVCRS", the spelling `LeStatusCTe` compares with.
    return QString(descricao).remove(QLatin1Char('-')).trimmed();
}

QString CertificadoVencido(const QString& retorno) {
    const qsizetype i = retorno.toUpper().indexOf(u"CERTIFICADO VENCIDO EM");
    // The marker takes 22 of the 43 characters, leaving 21 for what follows it.
    return i < 0 ? QString() : QStringLiteral("Atenção! ") + retorno.mid(i, 43);
}

TextoFalha FormataFalhaComunicacao(const QString& texto) {
    // 99 characters still get the two leading line breaks; 100 do not.
    if (texto.size() > 99)
        return {texto, false};
    return {QStringLiteral("\n\n") + texto, true};
}

} // namespace edocs::cte
