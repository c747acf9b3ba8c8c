/*
 * Lists the payables tied to one inbound invoice in a read-only grid, with the open and paid
 * amounts computed by the database. MostraVencimentosNota creates the form, gives it the invoice's
 * key and shows it; FormShow binds that key and opens the query. The constructor only prepares the
 * query and the columns, so nothing is read from the database for the list until the show.
 */
#include "payables/Titulo_Pagar_Vencimentos/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"

#include "framework/ColunasGrade.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/ModalRunner.h"

#include <memory>

namespace payables {
namespace {

// Each payable of the invoice once: it names the invoice, or the invoice's due dates link it.
const char* const kSqlVencimentos = R"SQL(/* PRG #7927 */
SELECT CASE T.ORIGEM WHEN 'M' THEN 'Notas de Entradas' WHEN 'T' THEN 'Contatos' WHEN 'A' THEN 'Adiantamentos'
                     WHEN 'D' THEN 'Outras Despesas' WHEN 'P' THEN 'Previsões' WHEN 'C' THEN 'Acadêmico'
                     WHEN 'O' THEN 'Conversão' WHEN 'L' THEN 'Folha de Pagamento' END AS ORIGEM,
       T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.DESCRICAO AS DESCRICAO_ESPECIE, T.NUMERO_TITULO,
       T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.VALOR,
       XELPA_FIN_PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) AS VALOR_ABERTO,
       XELPA_FIN_PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR) AS VALOR_LIQUIDADO
  FROM XELPA_FIN.TITULO_PAGAR T
  LEFT JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
 WHERE T.SEQUENCIAL_NOTA_ENTRADA = CAST(:SEQUENCIAL_NOTA_ENTRADA AS NUMERIC)
    OR EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA V
                WHERE V.SEQUENCIAL_NOTA_ENTRADA = CAST(:SEQUENCIAL_NOTA_ENTRADA AS NUMERIC)
                  AND V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)
 ORDER BY T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR)SQL";

} // namespace

// The query and its data source are created before BindDataControls, so that they exist when the
// controls are tied to them.
TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada(QWidget* parent)
    : xelpa::TF_Single_Form5(parent) {
    setObjectName(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"));
    Q_VencimentosNotaEntrada = xelpa::ConsultaDaTela(
        this, "Q_VencimentosNotaEntrada", "DS_VencimentosNotaEntrada", QString::fromUtf8(kSqlVencimentos));
    // The data source is found by the name given to ConsultaDaTela just above; a rename in only
    // one of the two places would leave this pointer null.
    DS_VencimentosNotaEntrada = findChild<db::DataSource*>(QStringLiteral("DS_VencimentosNotaEntrada"));
    SetupClient(static_cast<Ui::TF_Titulo_Pagar_Vencimentos_Notas_Entrada&>(*this));
    resize(900, 420);
    ui::BindDataControls(this);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetRowSelect(true);
    xelpa::ColunasGrade(*DBGrid1, {{"ORIGEM", "Origem", 120},
                                   {"SEQUENCIAL_TITULO_PAGAR", "Chave", 70},
                                   {"CODIGO_ESPECIE", "Espécie", 60},
                                   {"NUMERO_TITULO", "Número Título", 120},
                                   {"DATA_EMISSAO", "Emissão", 85, "dd/mm/yyyy"},
                                   {"DATA_VENCIMENTO", "Vencimento", 85, "dd/mm/yyyy"},
                                   {"VALOR", "Valor", 100, ",0.00"},
                                   {"VALOR_ABERTO", "Aberto", 100, ",0.00"},
                                   {"VALOR_LIQUIDADO", "Liquidado", 100, ",0.00"}});
}

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::~TF_Titulo_Pagar_Vencimentos_Notas_Entrada() = default;

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShow() {
    TF_Single_Form5::FormShow();
    db::Query& q = *Q_VencimentosNotaEntrada;
    // Closed first so that the list is read again for the invoice set now, even when the same form
    // is shown a second time.
    q.Close();
    xelpa::DefineParametros(q, {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), pb_Sequencial_Nota_Entrada}});
    q.Open();
    // Set after the opening, when the result's fields can be looked up. The names must be columns
    // of the query.
    for (const char* campo : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"})
        q.FieldByName(QLatin1String(campo)).DisplayFormat = QStringLiteral(",0.00");
}

// The key has to be set before ShowModal, because FormShow reads it. The unique_ptr frees the form
// even when the show raises, and a Qt child deleted this way leaves its parent's list, so the
// parent does not delete it again.
void MostraVencimentosNota(QWidget* parent, qint64 sequencialNotaEntrada) {
    auto lista = std::make_unique<TF_Titulo_Pagar_Vencimentos_Notas_Entrada>(parent);
    lista->pb_Sequencial_Nota_Entrada = sequencialNotaEntrada;
    ui::ShowModal(lista.get());
}

} // namespace payables
