#pragma once
// What the console's units share and nobody else needs: reading a row's fields as the console's
// labels show them.

#include "edocs/eDoc/U_eDoc.h"
#include "edocs/expedicao/ArquivoExpedicao.h"
#include "integrations/VendasCartao.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"

#include <QRegularExpression>
#include <QStringList>

namespace edocs::interno {

// A Yes/No question; true for Yes.
inline bool confirma(const QString& pergunta) {
    return ui::MessageDlg(pergunta, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

inline const QString kNenhumDocumento =
    QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado");

inline QString texto(const db::DataSet& d, const char* campo) {
    return d.FieldByName(QString::fromLatin1(campo)).AsString();
}

inline bool sim(const db::DataSet& d, const char* campo) {
    return !d.IsEmpty() && d.FieldByName(QString::fromLatin1(campo)).AsInteger() == 1;
}

inline int inteiro(const db::DataSet& d, const char* campo) {
    const db::Field& f = d.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? 0 : f.AsInteger();
}

inline QString valor(const db::DataSet& d, const char* campo) {
    const db::Field& f = d.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? QString() : text::FormatFloat(QStringLiteral("#,0.00"), f.AsBCD());
}

inline QString dataDe(const db::DataSet& d, const char* campo) {
    const db::Field& f = d.FieldByName(QString::fromLatin1(campo));
    return f.IsNull() ? QString() : text::FormatDateTime(QStringLiteral("dd/mm/yyyy"), f.AsDateTime());
}

// The ids of the ticked rows of a page list, in its order; the current row is kept.
template <typename Cada> void linhasMarcadas(db::DataSet& lista, Cada&& cada) {
    if (!lista.Active() || lista.IsEmpty())
        return;
    const db::Bookmark onde = lista.GetBookmark();
    lista.DisableControls();
    for (lista.First(); !lista.Eof(); lista.Next())
        cada(lista, inteiro(lista, "SEL") == 1);
    if (lista.BookmarkValid(onde))
        lista.GotoBookmark(onde);
    lista.EnableControls();
}

// From the query's current row to its end: the rows counted and the numbers of those neither
// authorised nor cancelled.
inline int naoAutorizadasNemCanceladas(db::DataSet& query, QStringList& numeros) {
    int contadas = 0;
    for (; !query.Eof(); query.Next()) {
        ++contadas;
        const QString situacao = texto(query, "SITUACAO");
        if (situacao != u"A" && situacao != u"C")
            numeros << texto(query, "NUMERO_DOCUMENTO");
    }
    return contadas;
}

// The lines of a manager's reply, empty ones left out.
inline QStringList linhasDe(const QString& resposta) {
    static const QRegularExpression kFimDeLinha(QStringLiteral("\r\n|\n|\r"));
    return resposta.split(kFimDeLinha, Qt::SkipEmptyParts);
}

// The shared connection the console's roads write on.
inline db::Connection& conexao() {
    return *db::Connection::Default();
}

// Disables the action buttons for a road and enables them again however it ends.
struct BotoesDesabilitados {
    explicit BotoesDesabilitados(TF_eDoc& f)
        : form(f) {
        form.habilitaBotoes(false, false);
    }
    ~BotoesDesabilitados() { form.habilitaBotoes(true, false); }
    BotoesDesabilitados(const BotoesDesabilitados&) = delete;
    BotoesDesabilitados& operator=(const BotoesDesabilitados&) = delete;
    TF_eDoc& form;
};

// ---- the integrations' steps (U_eDoc_Cartao.cpp, U_eDoc_Integracoes.cpp)
// The console's log and its NF-e put back into processing, for the walks of the integrations.
integrations::AcompanhamentoVendas acompanhamentoConsole(TF_eDoc& console);

// The expedition and slip services' log lines in the console's log, in its colours.
expedicao::Log LogExpedicao(TF_eDoc& console);
// The slip hand-over's warning of an account without slip homologation for the collection kind.
void AvisaContaSemHomologacao(core::Chave conta, core::Chave especie);

} // namespace edocs::interno
