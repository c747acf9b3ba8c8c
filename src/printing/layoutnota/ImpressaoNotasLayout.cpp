/*
 * Prints the invoices selected in the console one after another and moves each from 'D' to 'A'.
 * NotasSelecionadas reads the selection, ImprimirNotasLayout checks it as a whole, has a number
 * confirmed and then builds, prints and marks each invoice in turn. The console is reached only
 * through ConsoleImpressaoLayout, with ImpressoraDoConsole as the version that drives a QPrinter.
 */
#include "printing/layoutnota/ImpressaoNotasLayout.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/report/Render.h"
#include "platform/ui/Dialogs.h"
#include "printing/layoutnota/LayoutNotaFiscal.h"

#include <QPrinter>

namespace printing::layoutnota {

namespace {

// The warning text in validarSelecaoImpressao spells out 50 by itself, so both have to change
// together.
constexpr int kMaximoNotas = 50;

void aviso(const QString& texto) {
    ui::MessageDlg(texto, ui::mtWarning, ui::mbOK);
}

} // namespace

ImpressoraDoConsole::ImpressoraDoConsole(std::function<bool(qint64)> confirma, QString impressora)
    : m_confirma(std::move(confirma))
    , m_impressora(std::move(impressora)) {}

bool ImpressoraDoConsole::ConfirmaNumero(qint64 numero) {
    // Without a callback the answer is false and nothing is printed; calling an empty
    // std::function would throw.
    return m_confirma && m_confirma(numero);
}

bool ImpressoraDoConsole::Imprime(report::Report& relatorio) {
    QPrinter impressora(QPrinter::HighResolution);
    if (!m_impressora.trimmed().isEmpty())
        impressora.setPrinterName(m_impressora.trimmed());
    SetCustomForm(impressora, QStringLiteral("Custom"), 18, 18);
    // A result of 0 or less counts as not printed, which ends the run before the invoice is
    // marked.
    return report::Print(relatorio, impressora) > 0;
}

std::vector<NotaSelecionada> NotasSelecionadas() {
    // Numbers in the list that match no invoice fall out in the join. The order matters beyond the
    // paper: the first row is the one whose number the user must confirm.
    auto q = xelpa::AbreConsulta(
        QStringLiteral("SELECT NF.id_nota_fiscal, NF.numero_documento, NF.situacao\n"
                       "  FROM xelpa.clausula_in C\n"
                       "  JOIN xelpa_nfe.nota_fiscal NF ON NF.id_nota_fiscal = C.numero\n"
                       " WHERE C.chave = 1\n"
                       " ORDER BY NF.data_criacao, NF.serie, NF.especie, NF.numero_documento"));
    std::vector<NotaSelecionada> notas;
    for (q->First(); !q->Eof(); q->Next())
        notas.push_back({.Id = q->FieldByName(QStringLiteral("ID_NOTA_FISCAL")).AsLargeInt(),
                         .Numero = q->FieldByName(QStringLiteral("NUMERO_DOCUMENTO")).AsLargeInt(),
                         .Situacao = q->FieldByName(QStringLiteral("SITUACAO")).AsString()});
    return notas;
}

bool validarSelecaoImpressao(const std::vector<NotaSelecionada>& notas) {
    if (notas.empty()) {
        aviso(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        return false;
    }
    if (notas.size() > kMaximoNotas) {
        aviso(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas"));
        return false;
    }
    // The whole selection is checked before any page goes out, so one invoice in another state
    // refuses them all.
    for (const NotaSelecionada& n : notas)
        if (n.Situacao != QLatin1String("D")) {
            aviso(QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"));
            return false;
        }
    return true;
}

void setarSituacaoNFeImpressa(qint64 idNota) {
    try {
        // Each mark is committed by itself, so a later invoice that fails does not undo the marks
        // of those already printed.
        db::UnitOfWork unit;
        xelpa::ExecutaSql(QStringLiteral("UPDATE xelpa_nfe.nota_fiscal SET situacao = 'A'\n"
                                         " WHERE id_nota_fiscal = :ID"),
                          {{QStringLiteral("ID"), idNota}});
        unit.Commit();
    } catch (const core::Exception& e) {
        throw core::Exception(QStringLiteral("Problemas ao setar a situação da Nota para Impressa! \r") +
                              e.Message());
    }
}

int ImprimirNotasLayout(const std::vector<NotaSelecionada>& notas, ConsoleImpressaoLayout& console) {
    if (!validarSelecaoImpressao(notas))
        return 0;
    // Only the first invoice's number is confirmed, once for the whole run.
    if (!console.ConfirmaNumero(notas.front().Numero))
        return 0;
    const QPageSize papel = PapelPersonalizado(QStringLiteral("Custom"), 18, 18);
    int impressas = 0;
    for (const NotaSelecionada& n : notas) {
        // Each invoice's data and report are its own: nothing of the previous one is left.
        auto dados = DadosDaNota(n.Id);
        db::DataSet* nota = dados->Consulta(kPipelineNota);
        if (!nota || nota->IsEmpty())
            break;
        const qint64 idLayout = nota->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL")).AsLargeInt();
        // SqlNotaFiscal turns a missing category or layout into 0, which skips the lookup. A
        // layout row with blank text ends up in the same error as no row at all.
        const std::optional<LayoutNota> layout = idLayout > 0 ? LeLayout(idLayout) : std::nullopt;
        if (!layout || layout->Layout.trimmed().isEmpty()) {
            ui::MessageDlg(QStringLiteral("Layout não cadastrado na Categoria %1! Por favor, verifique!")
                               .arg(nota->FieldByName(QStringLiteral("DESC_CATEGORIA")).AsString()),
                           ui::mtError, ui::mbOK);
            break;
        }
        // The report reads from dados, which is declared earlier in the loop body and so is
        // destroyed after it.
        auto relatorio = MontaLayout(layout->Layout, *dados, papel, layout->Descricao);
        if (!console.Imprime(*relatorio))
            break;
        // Marking follows printing, so an invoice that did not print stays in 'D' and can be
        // selected again.
        setarSituacaoNFeImpressa(n.Id);
        ++impressas;
    }
    return impressas;
}

} // namespace printing::layoutnota
