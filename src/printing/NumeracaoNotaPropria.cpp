/*
 * Turns an inbound invoice into a numbered one just before it is printed, and supplies the text
 * and line arithmetic its layouts need. A layout first has its calling list checked against the
 * key, then asks for the number; that step locks, re-reads, writes counter, invoice and stock
 * ledger in one unit of work, and updates the list row after commit. The counter rows and
 * USO_INTERNO are the shared state that decides whether a new number is drawn. Line positions and
 * the carried total live in a separate object, which the layout drives item by item.
 */
#include "NumeracaoNotaPropria.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

#include <QPointer>

namespace printing {
namespace {

// A statement on the given connection (the list's, or another station's in the tests), every
// value bound by name as the framework binds it.
std::unique_ptr<db::Query> comando(db::Connection& conexao, const QString& sql, const QVariantMap& valores) {
    auto q = std::make_unique<db::Query>(nullptr, &conexao);
    q->SetFetchBlockSize(0);
    q->SQL().SetText(sql);
    xelpa::DefineParametros(*q, valores);
    return q;
}

std::unique_ptr<db::Query> abre(db::Connection& conexao, const QString& sql, const QVariantMap& valores) {
    auto q = comando(conexao, sql, valores);
    q->Open();
    return q;
}

void executa(db::Connection& conexao, const QString& sql, const QVariantMap& valores) {
    comando(conexao, sql, valores)->ExecSQL();
}

const QString kEmpresa = QStringLiteral("EMPRESA");
const QString kNota = QStringLiteral("NOTA");
const QString kSequencial = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

} // namespace

NotaEmImpressao& NotaDoChamador(QObject* dono, core::Chave sequencial) {
    // A cross cast: the list's class must derive from both QObject and ListaEmImpressao. A null
    // owner gives a null pointer too and is refused below.
    auto* lista = dynamic_cast<ListaEmImpressao*>(dono);
    if (!lista)
        throw core::Exception(QStringLiteral(
            "Este layout de impressão numera a nota e só pode ser chamado pela lista de notas de entrada."));
    NotaEmImpressao& nota = lista->NotaImpressa();
    db::Query* q = nota.Q_Nota_Entrada;
    // The order matters: the key is read only once the query is known to be open, on a row and not
    // null.
    if (!q || !q->Active() || q->IsEmpty() || q->FieldByName(kSequencial).IsNull() ||
        q->FieldByName(kSequencial).AsChave() != sequencial)
        throw core::Exception(QStringLiteral(
            "A nota a imprimir não é a nota selecionada na lista de notas de entrada. Selecione-a e "
            "imprima novamente."));
    return nota;
}

std::unique_ptr<db::Query> TravaSequencias(db::Connection& conexao, const QVariant& empresa) {
    // The inner select takes the row locks because an aggregate cannot carry FOR UPDATE itself.
    // The outer one yields a single row even for a company without counter rows, so callers test
    // LINHAS for 0 rather than Eof; ULTIMA is then null.
    return abre(conexao,
                QStringLiteral("SELECT COUNT(*) LINHAS, MAX(COALESCE(S.SEQUENCIA_NOTA, 0)) ULTIMA\n"
                               "  FROM (SELECT SEQUENCIA_NOTA FROM XELPA_MAT.NOTA_SAIDA_SEQUENCIA\n"
                               "         WHERE CODIGO_EMPRESA = :EMPRESA FOR UPDATE) S"),
                {{kEmpresa, empresa}});
}

// For example 41 gives 42, 999999 gives 1000001 and 1999999 gives 2000001.
qint64 ProximoNumero(qint64 ultimo) {
    qint64 numero = ultimo + 1;
    if (numero >= 1000000 && numero % 1000000 == 0)
        ++numero;
    return numero;
}

qint64 NumeraNota(db::Connection& conexao, const PedidoNumeracao& pedido) {
    db::DataSet* lista = pedido.lista;
    // Checked before the unit of work opens, so no lock is held while the message waits for the
    // clerk. Without a list there is nothing to check.
    if (lista && (lista->State() != db::DataSetState::Browse || lista->UpdatesPending())) {
        // Confirming the number in the list's cache would also confirm changes never written.
        ui::MessageDlg(QStringLiteral("Grave ou cancele as alterações da nota antes de imprimi-la."),
                       ui::mtWarning, ui::mbOK);
        ui::Abort();
    }

    qint64 numero = 0;
    bool semSequencia = false;
    // The list row shows the committed number without writing it again.
    const auto mostraNaLista = [&](db::UnitOfWork& unidade) {
        if (!lista)
            return;
        // The number is copied at this moment, so numero must be set before this is called. The
        // list is held by QPointer because it may be destroyed before the commit comes. The number
        // goes to whichever row is current by then, so the list must stay on the invoice.
        unidade.AfterCommit([lista = QPointer<db::DataSet>(lista), numero] {
            db::Field* campo =
                lista && lista->Active() ? lista->FindField(QStringLiteral("NOTA_ENTRADA")) : nullptr;
            // A row that already shows the number is left alone, which avoids a needless edit.
            if (!campo ||
                (!campo->IsNull() && campo->AsBCD().ToInt64(core::RoundingMode::HalfEven) == numero))
                return;
            // Post puts the number in the list's cache and CommitUpdates then marks it as already
            // applied, so a later save does not send it again.
            lista->Edit();
            campo->SetAsInteger(numero);
            lista->Post();
            lista->CommitUpdates();
        });
    };
    db::UnitOfWork::Run(conexao, [&](db::UnitOfWork& unidade) {
        // The company's counter rows first, then the invoice: every station takes the locks in
        // this order.
        auto contador = TravaSequencias(conexao, pedido.empresa);
        if (contador->FieldByName(QStringLiteral("LINHAS")).AsInteger() == 0) {
            // Only a flag is set here; the message is shown after Run returns, so no dialog stays
            // open inside the unit of work.
            semSequencia = true;
            return;
        }
        // Numbered meanwhile by another station: its number stands and nothing is written.
        auto nota =
            abre(conexao,
                 QStringLiteral("SELECT USO_INTERNO, NOTA_ENTRADA FROM XELPA_MAT.NOTA_ENTRADA\n"
                                " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA FOR UPDATE"),
                 {{kSequencial, pedido.sequencial.valor()}});
        if (nota->Eof())
            throw core::Exception(
                QStringLiteral("A nota de entrada %1 não existe mais.").arg(pedido.sequencial.valor()));
        // A filled USO_INTERNO means already numbered: the stored number is returned and the
        // counter does not advance, so a reprint uses up no number.
        if (!nota->FieldByName(QStringLiteral("USO_INTERNO")).IsNull()) {
            numero = nota->FieldByName(QStringLiteral("NOTA_ENTRADA"))
                         .AsBCD()
                         .ToInt64(core::RoundingMode::HalfEven);
            mostraNaLista(unidade);
            return;
        }
        // With several counter rows the highest one counts: rows at 120 and 125 give 126, and the
        // update below sets both to 126.
        numero = ProximoNumero(
            contador->FieldByName(QStringLiteral("ULTIMA")).AsBCD().ToInt64(core::RoundingMode::HalfEven));

        executa(conexao,
                QStringLiteral("UPDATE XELPA_MAT.NOTA_SAIDA_SEQUENCIA SET SEQUENCIA_NOTA = :NOTA\n"
                               " WHERE CODIGO_EMPRESA = :EMPRESA"),
                {{kNota, numero}, {kEmpresa, pedido.empresa}});
        // The tag is placed in the statement's text, not bound, so it has to remain a constant of
        // the code. Setting USO_INTERNO together with the number is what makes a later call take
        // the branch above.
        executa(
            conexao,
            QStringLiteral("UPDATE %1 XELPA_MAT.NOTA_ENTRADA SET USO_INTERNO = 'I', NOTA_ENTRADA = :NOTA,\n"
                           "       ID_PROPRIEDADE_RURAL = COALESCE(:PROPRIEDADE, ID_PROPRIEDADE_RURAL)\n"
                           " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
                .arg(pedido.tag),
            {{kNota, numero},
             {QStringLiteral("PROPRIEDADE"), pedido.propriedade},
             {kSequencial, pedido.sequencial.valor()}});
        // Only the ledger movements that this invoice's items created.
        executa(conexao,
                QStringLiteral("UPDATE XELPA_MAT.CONTA_CORRENTE_ESTOQUE C SET DOCUMENTO = :DOCUMENTO\n"
                               " WHERE C.SEQUENCIAL_MATERIAL IN (SELECT I.SEQUENCIAL_MATERIAL\n"
                               "                                   FROM XELPA_MAT.ITEM_ENTRADA I\n"
                               "                                  WHERE I.SEQUENCIAL_NOTA_ENTRADA = "
                               ":SEQUENCIAL_NOTA_ENTRADA\n"
                               "                                    AND I.SEQUENCIAL_MATERIAL IS NOT NULL)"),
                {{QStringLiteral("DOCUMENTO"), QString::number(numero)},
                 {kSequencial, pedido.sequencial.valor()}});
        mostraNaLista(unidade);
    });
    if (semSequencia) {
        ui::MessageDlg(
            QStringLiteral("A empresa %1 não possui sequência de notas fiscais próprias "
                           "(XELPA_MAT.NOTA_SAIDA_SEQUENCIA). A nota não foi numerada nem impressa.")
                .arg(pedido.empresa.toString()),
            ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
    return numero;
}

QString TextoNumero(const QVariant& numero) {
    // Rounded to a whole number without padding: 45 prints as "45" and 1234567 as "234567". An
    // invalid or empty value prints "0".
    const QString texto =
        numero.isValid() && !numero.toString().isEmpty()
            ? core::Decimal::FromString(numero.toString()).Round(0, core::RoundingMode::HalfEven).ToString()
            : QStringLiteral("0");
    return texto.size() > 6 ? texto.right(6) : texto;
}

QString DataHoraTexto(const QVariant& valor) {
    const QDateTime d = valor.toDateTime();
    if (!valor.isValid() || !d.isValid())
        return {};
    QString texto = d.date().toString(QStringLiteral("dd/MM/yyyy"));
    // Midnight counts as no time of day, so a value stored at exactly 00:00:00 prints as the date
    // alone.
    if (d.time().isValid() && d.time() != QTime(0, 0))
        texto += d.time().toString(QStringLiteral(" HH:mm:ss"));
    return texto;
}

ItensTransportados::ItensTransportados(pageprinter::ImpressoraPaginas& impressora, int linhaAntesDoPrimeiro,
                                       int porPagina, int colunaDeTransporte, int colunaATransportar)
    : m_impressora(impressora)
    , m_total(QStringLiteral("A TRANSPORTAR....    "), QStringLiteral("DE TRANSPORTE .....  "),
              QStringLiteral("###,###,##0.00"))
    , m_linha(linhaAntesDoPrimeiro)
    , m_porPagina(porPagina)
    , m_colunaDeTransporte(colunaDeTransporte)
    , m_colunaATransportar(colunaATransportar) {}

int ItensTransportados::ProximaLinha() {
    ++m_linha;
    if (TransporteDevido()) {
        m_total.ImprimeDeTransporte(m_impressora, m_linha, m_colunaDeTransporte);
        m_marca = 1;
        m_continua = false;
        ++m_linha;
    }
    ++m_naPagina;
    return m_linha;
}

void ItensTransportados::ATransportar() {
    m_continua = true;
    m_total.ImprimeATransportar(m_impressora, ++m_linha, m_colunaATransportar);
}

// Resets only the position and the item count; the total, the pending carry and m_marca go on to
// the next page. It sends nothing to the printer, so the caller starts the physical page itself.
void ItensTransportados::NovaPagina(int linhaAntesDoPrimeiro) {
    m_linha = linhaAntesDoPrimeiro;
    m_naPagina = 0;
}

QString SemQuebras(const QString& texto) {
    QString t = texto;
    // One character replaces one, so the length and any cut positions hold; a CR LF pair becomes
    // two blanks.
    for (QChar& c : t)
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    return t;
}

} // namespace printing
