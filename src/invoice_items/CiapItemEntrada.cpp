/*
 * Works on the CIAP instalments of an entered item and on the save of the item row itself. The
 * item's dataset holds the agreed count and credit, while the instalments are rows of their own
 * table, read through the query that CriaCiapBem builds and AbreCiapBem opens. GerarParcelasCiap
 * passes count, credit and instalment value to a database function; VerificaParcelasCiap reads the
 * stored rows back and compares them with the item. Checks return the refusal's text, or nullopt
 * to go on, and leave showing it to their callers.
 */
#include "invoice_items/CiapItemEntrada.h"

#include "framework/U_XELPA_Banco.h"
#include "invoice_items/ConsultasItem.h"
#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"

namespace invoice_items {

using core::Decimal;

namespace {

const QString kVerifiqueAba = QStringLiteral("Por favor, verifique na aba CIAP dentro da aba Patrimônio!");

} // namespace

// The month comes from a row's position, not its number: rows numbered 1, 2 and 4 with an
// acquisition in January fall in January, February and March. The window sum repeats the total of
// the item's instalments on each row, so a reader needs no second query for it.
db::Query* CriaCiapBem(QObject* dono) {
    // Instalment n falls in the month of the acquisition date plus n − 1 months.
    return xelpa::CriaConsulta(
        dono, QStringLiteral("Q_CiapBem"),
        QStringLiteral(
            "SELECT x.id_item_entrada_bem_ciap, x.sequencial_item_entrada, x.numero_parcela, "
            "to_char(x.mes_parcela, 'YYYY') ano, to_char(x.mes_parcela, 'MM') mes, x.valor, x.total_parcelas "
            "FROM (SELECT c.id_item_entrada_bem_ciap, c.sequencial_item_entrada, c.numero_parcela, c.valor, "
            "sum(c.valor) OVER () total_parcelas, CAST(:DATA_AQUISICAO AS timestamp) + make_interval(months "
            "=> "
            "CAST(row_number() OVER (ORDER BY c.numero_parcela, c.id_item_entrada_bem_ciap) AS integer) - 1) "
            "mes_parcela FROM xelpa_mat.item_entrada_bem_ciap c "
            "WHERE c.sequencial_item_entrada = :SEQUENCIAL_ITEM_ENTRADA) x ORDER BY x.numero_parcela"),
        QString(),
        QStringLiteral("UPDATE xelpa_mat.item_entrada_bem_ciap SET valor = :VALOR "
                       "WHERE id_item_entrada_bem_ciap = :OLD_ID_ITEM_ENTRADA_BEM_CIAP"),
        QString());
}

void AbreCiapBem(db::Query& q, const QVariant& sequencialItemEntrada, const QDateTime& dataAquisicao) {
    q.Close();
    q.ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).SetValue(sequencialItemEntrada);
    q.ParamByName(QStringLiteral("DATA_AQUISICAO")).SetAsDateTime(dataAquisicao);
    q.Open();
    q.FieldByName(QStringLiteral("VALOR")).DisplayFormat = QStringLiteral("R$ ,0.000;-R$ ,0.000");
}

std::optional<QString> VerificaParcelasCiap(const db::DataSet& item, const ControlePatrimonial& controle,
                                            db::Query& ciap, const QDateTime& dataAquisicao) {
    if (!controle.GeraBens())
        return std::nullopt;
    // Opened before the CIAP switch is tested, so the query holds this item's rows even when the
    // item has no CIAP. An item that generates no assets returns earlier and leaves the query as
    // it was.
    AbreCiapBem(ciap, ValorDe(item, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")), dataAquisicao);
    if (DecimalDe(item, "GERAR_CIAP_BEM") != Decimal(1))
        return std::nullopt;
    // Tested before the count, so that missing instalments get their own message and a row exists
    // when the total is read below.
    if (ciap.IsEmpty())
        return QStringLiteral("As parcelas do CIAP não foram geradas. \n") + kVerifiqueAba;
    if (Decimal(ciap.RecordCount()) != DecimalDe(item, "NUMERO_PARCELA_CIAP_BEM"))
        return QStringLiteral(
                   "A quantidade de parcelas do CIAP não confere com o número de parcelas informado. \n") +
               kVerifiqueAba;
    // Any row would do, as each carries the same sum.
    const Decimal total = DecimalDe(ciap, "TOTAL_PARCELAS");
    const Decimal credito = DecimalDe(item, "VALOR_BASE_CIAP_BEM");
    constexpr auto kBanco = core::RoundingMode::HalfAwayFromZero; // the database's rounding
    // Rounding to 4 places absorbs what the division leaves over: three instalments of
    // 33.3333333333 add up to 99.9999999999, which equals a credit of 100. Three of 33.33 add up
    // to 99.99 and are refused.
    if (total.Round(4, kBanco) != credito.Round(4, kBanco))
        return QStringLiteral(
                   "A Soma das parcelas do CIAP (R$ %1) não confere com o valor do Crédito (R$ %2). \n"
                   "Por favor, verifique os valores na aba CIAP dentro da aba Patrimônio!")
            .arg(text::FormatFloat(QStringLiteral("#,##0.00"), total),
                 text::FormatFloat(QStringLiteral("#,##0.00"), credito));
    return std::nullopt;
}

bool validaSomaParcelaCIAPBem(const db::DataSet& item, const ControlePatrimonial& controle, db::Query& ciap,
                              const QDateTime& dataAquisicao) {
    const auto recusa = VerificaParcelasCiap(item, controle, ciap, dataAquisicao);
    if (recusa)
        ui::MessageDlg(*recusa, ui::mtInformation, ui::mbOK);
    return !recusa;
}

void excluirCiapItem(const QVariant& sequencialItemEntrada) {
    auto q = NovaConsulta(
        QStringLiteral("DELETE FROM xelpa_mat.item_entrada_bem_ciap WHERE sequencial_item_entrada = :ITEM"));
    q->ParamByName(QStringLiteral("ITEM")).SetValue(sequencialItemEntrada);
    db::UnitOfWork::Run([&](db::UnitOfWork&) { q->ExecSQL(); });
}

std::optional<QString> VerificaCreditoCiap(const db::DataSet& item) {
    const Decimal credito = DecimalDe(item, "VALOR_BASE_CIAP_BEM");
    const Decimal unitario = DecimalDe(item, "VALOR_UNITARIO_ITEM");
    // Strictly below: with a unit value of 50.00, a credit of 49.99 passes and one of 50.00 is
    // refused.
    if (credito < unitario)
        return std::nullopt;
    return QStringLiteral(
               "ATENÇÃO! O valor ICMS unitário do CIAP %1 (Aba Patrimônio) deve ser menor que o valor "
               "unitário do item %2")
        .arg(text::FormatFloat(QStringLiteral(",0.00"), credito),
             text::FormatFloat(QStringLiteral(",0.00"), unitario));
}

// Keeps 10 decimals, so 100 in 3 gives 33.3333333333 and the sum stays within the 4 places that
// VerificaParcelasCiap compares. A negative count also gives 0.
Decimal ValorParcelaCiap(const Decimal& credito, int parcelas) {
    return parcelas <= 0 ? Decimal()
                         : Decimal::Div(credito, Decimal(parcelas), 10, core::RoundingMode::HalfEven);
}

std::optional<QString> GerarParcelasCiap(const db::DataSet& item, const Decimal& valorParcela) {
    // A fractional count goes to the nearest integer, ties to the even one: 2.5 becomes 2, and 0.5
    // becomes 0 and is refused.
    const int parcelas =
        int(DecimalDe(item, "NUMERO_PARCELA_CIAP_BEM").ToInt64(core::RoundingMode::HalfEven));
    if (parcelas <= 0)
        return QStringLiteral("O número de parcelas do CIAP deve ser informado. Por favor verifique!");
    const Decimal credito = DecimalDe(item, "VALOR_BASE_CIAP_BEM");
    if (item.FieldByName(QStringLiteral("VALOR_BASE_CIAP_BEM")).IsNull() || credito <= Decimal())
        return QStringLiteral("O Valor Crédito do CIAP deve ser maior que zero. Por favor verifique!");
    // A value given by the caller goes on unchanged; its fit with the credit is not tested here
    // but by VerificaParcelasCiap, on the stored rows.
    const Decimal parcela = valorParcela.IsZero() ? ValorParcelaCiap(credito, parcelas) : valorParcela;
    auto q = NovaConsulta(QStringLiteral(
        "SELECT xelpa_mat_pkg_item_entrada_bem_ciap.gerar_parcela_item_entrada(:SEQUENCIAL_ITEM_ENTRADA, "
        ":NUMERO_PARCELAS, :VALOR_CREDITO, :VALOR_PARCELA)"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))
        .SetValue(ValorDe(item, QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")));
    q->ParamByName(QStringLiteral("NUMERO_PARCELAS")).SetAsInteger(parcelas);
    q->ParamByName(QStringLiteral("VALOR_CREDITO")).SetAsBCD(credito);
    q->ParamByName(QStringLiteral("VALOR_PARCELA")).SetAsBCD(parcela);
    // The statement is a SELECT run for the function's effect; its result is not read.
    db::UnitOfWork::Run([&](db::UnitOfWork&) { q->ExecSQL(); });
    return std::nullopt;
}

void GravaItemComEventosSuspensos(db::DataSet& item, const std::function<void()>& beforePostItemEntrada,
                                  const std::function<void(bool)>& eventos,
                                  const std::function<void()>& grava) {
    // Built before the events are detached, so its destructor also runs when detaching, the row
    // check or the save throws.
    struct Restaura {
        db::DataSet& item;
        const std::function<void(bool)>& eventos;
        ~Restaura() {
            // An exception leaving a destructor would end the program, hence the catch-all. The
            // events come back first, so Edit runs with them attached.
            try {
                if (eventos)
                    eventos(true);
                // A row still being edited, as after a failed check, is left in that state with
                // its typed values.
                if (item.State() == db::DataSetState::Browse)
                    item.Edit();
            } catch (...) {
                // the save's own outcome is what the caller hears
            }
        }
    } restaura{item, eventos};
    if (eventos)
        eventos(false);
    if (beforePostItemEntrada)
        beforePostItemEntrada();
    grava();
}

void GravaItemSemEventos(db::DataSet& item, const std::function<void()>& beforePostItemEntrada,
                         const std::function<void(bool)>& eventos) {
    // Refused before anything is detached, so the abort has no events to restore.
    if (const auto recusa = VerificaCreditoCiap(item)) {
        ui::MessageDlg(*recusa, ui::mtError, ui::mbOK);
        core::Abort();
    }
    GravaItemComEventosSuspensos(item, beforePostItemEntrada, eventos, [&] {
        db::UnitOfWork::Run([&](db::UnitOfWork& unit) { unit.Apply(item); });
    });
}

} // namespace invoice_items
