/*
 * Helpers for the text of SQL statements and for the state of open datasets. SubstituiTexto is the
 * base of the text half: the block switch and the line-by-line replacement both go through it, and
 * the variants that take a query read its text, work on a copy and set it back once. The dataset
 * half inspects the current row, or closes and reopens a query around a remembered key and
 * position. Nothing here keeps state between calls, and results come back as values or as changes
 * to the query passed in.
 */
#include "framework/U_XELPA_SQL.h"

#include "platform/core/Exception.h"
#include "platform/db/SqlParser.h"
#include "platform/text/Linhas.h"

namespace xelpa {

// The search runs over the source text while the result grows separately, so inserted text is
// never searched. For "aaa" with "aa" replaced by "b", the match at 0 adds "b", the search resumes
// at 2, finds nothing, and the tail gives "ba".
QString SubstituiTexto(const QString& text, const QString& oldText, const QString& newText) {
    // An empty search text would match at the same position forever, as the resume point would not
    // move.
    if (oldText.isEmpty())
        return text;
    QString out;
    int from = 0;
    for (int at = text.indexOf(oldText, from); at >= 0; at = text.indexOf(oldText, from)) {
        out += QStringView(text).mid(from, at - from);
        out += newText;
        from = at + oldText.size();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The fixed row with code 0 and the permitted companies form one union, so ORDER BY 2 sorts both
// parts together by the description. A company with code 7 is listed as "(07) " and its name.
QString SqlEmpresasDaLista() {
    return QStringLiteral(
        "SELECT 0 CODIGO_EMPRESA, '<Todas>' DESCRICAO\n"
        "UNION ALL\n"
        "SELECT E.CODIGO_EMPRESA, '(' || LPAD(E.CODIGO_EMPRESA::TEXT, 2, '0') || ') ' || E.RAZAO_SOCIAL\n"
        "  FROM XELPA_FIS.EMPRESA E\n"
        " WHERE E.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM XELPA.EMPRESAS_PERMITIDAS)\n"
        " ORDER BY 2");
}

// The text is set once, after every name has been switched, so the query never holds a
// half-switched statement.
void AtivaBlocosSQL(db::Query& query, const QStringList& names, bool activate) {
    query.SQL().SetText(AtivaBlocosTexto(query.SQL().Text(), names, activate));
}

QString AtivaBlocosTexto(QString text, const QStringList& names, bool activate) {
    for (const QString& name : names) {
        const QString activeStart = QStringLiteral("/*") + name + QStringLiteral("(I)*/");
        const QString activeEnd = QStringLiteral("/*") + name + QStringLiteral("(F)*/");
        const QString inactiveStart = QStringLiteral("/*") + name + QStringLiteral("(R)");
        const QString inactiveEnd = name + QStringLiteral("(R)*/");
        const QString& start = activate ? inactiveStart : activeStart;
        const QString& end = activate ? inactiveEnd : activeEnd;
        const QString& newStart = activate ? activeStart : inactiveStart;
        const QString& newEnd = activate ? activeEnd : inactiveEnd;
        // A name may mark several blocks. Each pass rewrites the tags of the first one still in
        // the old state, so the next search moves on to the next block. A block already in the
        // wanted state has no matching start tag and ends the loop at once.
        for (;;) {
            const int s = text.indexOf(start);
            const int e = text.indexOf(end);
            // A missing tag, or an end before its start, leaves this name alone.
            if (s < 0 || e < 0 || e + end.size() <= s)
                break;
            QString block = text.mid(s, e + end.size() - s);
            block = SubstituiTexto(block, start, newStart);
            block = SubstituiTexto(block, end, newEnd);
            // Colons change only inside the block. Doubling is reversible because replacement goes
            // left to right: a cast "::" becomes "::::" when switched off and "::" again when
            // switched on.
            block = activate ? SubstituiTexto(block, QStringLiteral("::"), QStringLiteral(":"))
                             : SubstituiTexto(block, QStringLiteral(":"), QStringLiteral("::"));
            text = text.left(s) + block + text.mid(e + end.size());
        }
    }
    return text;
}

// Lines are replaced one at a time and joined again with a line feed, so a match cannot run across
// a line break.
void SubstituiTextoSQL(db::Query& query, const QString& oldText, const QString& newText) {
    QStringList lines = query.SQL().Lines();
    for (QString& l : lines)
        l = SubstituiTexto(l, oldText, newText);
    query.SQL().SetText(lines.join(QLatin1Char('\n')));
}

QString JuntaLinhas(const QString& text) {
    return text::JuntaLinhas(text);
}

// Empty parts are kept: "A;;B" split at ";" gives "A", "" and "B", and "A;" gives "A" and "". A
// text that is empty once its line breaks are gone gives an empty list, not one empty part. Breaks
// do not separate, so "AB" and "CD" on two lines become "ABCD".
QStringList SeparaTexto(const QString& text, const QString& delimiters) {
    QString t = text;
    t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    if (t.isEmpty())
        return {};
    QStringList parts;
    QString cur;
    for (const QChar c : t) {
        if (delimiters.contains(c)) {
            parts << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    parts << cur;
    return parts;
}

// The test depends on the row's state: an edit compares old and new values, an insert looks for
// any filled field, and in other states only a modified blob counts. A missing, closed or empty
// dataset has no change.
bool RegistroAlterado(const db::DataSet* query) {
    if (!query || !query->Active() || query->IsEmpty())
        return false;
    const db::DataSetState state = query->State();
    for (int i = 0; i < query->FieldCount(); ++i) {
        const db::Field& f = query->Fields(i);
        if (f.IsBlob()) {
            if (f.Modified())
                return true;
        } else if (state == db::DataSetState::Edit) {
            // Values are compared as text, so one that was changed and then put back does not
            // count as a change.
            if (db::VariantToText(f.NewValue()) != db::VariantToText(f.OldValue()))
                return true;
        } else if (state == db::DataSetState::Insert) {
            // An inserted row has no earlier values to compare. Values filled in by the program,
            // such as a key set on insert, count here as well.
            if (!f.IsNull())
                return true;
        }
    }
    return false;
}

namespace {

// The fields an update object finds its row by: its ":OLD_X" parameters (modify, else delete
// statement) that name fields of the query.
QStringList chaveDoObjetoDeAtualizacao(db::Query& query) {
    const db::UpdateSql* update = query.UpdateObject();
    if (!update)
        return {};
    static const QString prefixo = QStringLiteral("OLD_");
    // The delete statement is consulted only when the modify statement yields no usable field.
    // ":OLD_ID" gives the field ID, and is skipped if the query has no such field.
    for (const db::SqlLines* sql : {&update->ModifySQL, &update->DeleteSQL}) {
        QStringList campos;
        for (const QString& nome : db::ParseSql(sql->Text()).names) {
            const QString campo = nome.mid(prefixo.size());
            if (nome.startsWith(prefixo, Qt::CaseInsensitive) && query.FindField(campo))
                campos << campo;
        }
        if (!campos.isEmpty())
            return campos;
    }
    return {};
}

} // namespace

// Position, key and state are read before the close, because afterwards the old rows are no longer
// there to ask. The reopened query is then searched by key first and by position second.
void ReabreMantendoPosicao(db::Query& dataSet, const QString& keyFields) {
    const bool posicionado = dataSet.Active() && !dataSet.IsEmpty();
    const int posicao = posicionado ? dataSet.RecNo() : 0;
    QStringList campos;
    for (const QString& nome : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        campos << nome.trimmed();
    // The update object is asked only when the caller named no key and there is a row to return
    // to.
    if (campos.isEmpty() && posicionado)
        campos = chaveDoObjetoDeAtualizacao(dataSet);
    // A record being inserted is not in the database yet: only its position can be kept.
    const bool porChave = posicionado && !campos.isEmpty() && dataSet.State() != db::DataSetState::Insert;
    QVariantList chave;
    if (porChave) {
        // The edit being dropped by the close may have changed the key: the database holds the old one.
        const bool editando = dataSet.State() == db::DataSetState::Edit;
        for (const QString& nome : campos) {
            const db::Field& f = dataSet.FieldByName(nome);
            chave << (editando ? f.OldValue() : f.Value());
        }
    }
    dataSet.Close();
    dataSet.Open();
    if (!posicionado || dataSet.IsEmpty())
        return;
    // Locate gets the bare value for a single field and a list for several, in the same order as
    // the field names.
    if (porChave &&
        dataSet.Locate(campos.join(QLatin1Char(';')), chave.size() == 1 ? chave.first() : QVariant(chave)))
        return;
    // The record is gone, or there is no key: the same position, or the last record when fewer came back.
    dataSet.SetRecNo(posicao);
    if (dataSet.RecNo() != posicao)
        dataSet.Last();
}

// Only direct children are searched, so a query that belongs to a nested object of the form stays
// open.
void FechaConsultasForm(QObject* form) {
    if (!form)
        return;
    for (db::Query* q : form->findChildren<db::Query*>(QString(), Qt::FindDirectChildrenOnly))
        q->Close();
}

// Both results are ordinary arguments and are evaluated before the call, whichever is chosen. An
// expression that fails for the other case cannot be guarded by this function.
QVariant Iif(const QVariant& condition, const QVariant& whenTrue, const QVariant& whenFalse) {
    if (db::IsNull(condition) || !condition.canConvert<bool>())
        throw core::Exception(QStringLiteral("Could not convert variant of type (Null) into type (Boolean)"));
    return condition.toBool() ? whenTrue : whenFalse;
}

QString NomeMes(int month) {
    static const char* const names[] = {"Janeiro",  "Fevereiro", "Março",    "Abril",
                                        "Maio",     "Junho",     "Julho",    "Agosto",
                                        "Setembro", "Outubro",   "Novembro", "Dezembro"};
    // The range is checked before the table is indexed: month 1 reads entry 0 and month 12 reads
    // entry 11.
    if (month < 1 || month > 12)
        return {};
    return QString::fromUtf8(names[month - 1]);
}

} // namespace xelpa
