// The payment protocol of an invoice: one block per payable (two to an A4 page) with the
// supplier, the invoice, the favoured party's bank and the signature fields, shown in the preview.
#include "inbound_invoice/Nota_Entrada_Detalhe_Novo/U_Nota_Entrada_Detalhe_Novo_p.h"

#include "framework/U_Preview.h"
#include "inbound_invoice/Nota_Entrada_Novo/U_Nota_Entrada_Novo.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/report/Printables.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"

namespace xelpa {

namespace {

// Builds and previews a payment slip for each payable tied to an inbound invoice. criaProtocolo
// has to run first, as it creates the query that the other two methods use. btnProtocoloClick
// reopens that query, stops with a warning when it has no rows, and otherwise hands the report
// from ppProtocolo to the preview. The report reads the query while it prints, so the query stays
// open until the preview call returns. The layout is fixed once, and handlers that run at print
// time adjust number formats, the separator and the optional seller and bank lines.
const QString kValor = QStringLiteral("#,0.00;(#,0.00)");

} // namespace

// Only creates the query and sets its text; opening it is left to the button handler. The form is
// the query's parent and therefore deletes it.
void TF_Nota_Entrada_Detalhe_Novo::criaProtocolo() {
    Q_Protocolo = new db::Query(this);
    Q_Protocolo->setObjectName(QStringLiteral("Q_Protocolo"));
    // A payable is found either through a due-date row of this invoice or, when no due-date row
    // refers to it at all, through its own invoice number. The NVL on ORIGEM keeps payables with a
    // null origin, which a plain comparison with 'A' would drop. The bank data come from the
    // favoured party, or from the supplier when none is set. BANCO_FAV is null for a bank code of
    // 0 or null, and ppProtocolo relies on that to hide the bank line.
    Q_Protocolo->SQL().SetText(QStringLiteral(R"(
SELECT T.SEQUENCIAL_TITULO_PAGAR CHAVE, T.DATA_VENCIMENTO, T.DATA_EMISSAO, T.VALOR, T.NUMERO_TITULO TITULO,
       T.NUMERO_TITULO_BANCO NUMERO_BOLETO, E.CODIGO_ESPECIE, T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL,
       T.CODIGO_BANCO, XELPA.FORMATA_CNPJ(F.CGC) CNPJ, F.RAZAO_SOCIAL, F.NOME_FANTASIA,
       ENT.ENDERECO ENDERECO1,
       'CEP ' || ENT.CEP || ' - ' || ENT.BAIRRO || ' - ' || ENT.CIDADE || ' - ' || ENT.UF ENDERECO2,
       N.ESPECIE, N.NOTA_ENTRADA, N.DATA_ENTRADA, N.VALOR_TOTAL VALOR_NOTA,
       C.SEQUENCIAL_CATEGORIA_ENTRADA || ' - ' || C.DESCRICAO CATEGORIA, T.OBSERVACAO,
       T.RAZAO_SOCIAL_FAVORECIDO NOME_VENDEDOR_FAV,
       CASE WHEN NVL(FAV.CODIGO_BANCO, 0) = 0 THEN NULL ELSE FAV.CODIGO_BANCO || ' - ' || B.NOME END BANCO_FAV,
       FAV.CODIGO_AGENCIA AGENCIA_FAV, FAV.DIGITO_AGENCIA DIGITO_AGENCIA_FAV,
       FAV.CONTA_CORRENTE_FORNECEDOR CONTA_FAV, FAV.DIGITO_CONTA_CORRENTE DIGITO_CONTA_FAV
  FROM XELPA_FIN.TITULO_PAGAR T
  JOIN XELPA_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA
  LEFT JOIN XELPA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO
  LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR
  LEFT JOIN XELPA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = F.ID_ENTIDADE
  LEFT JOIN XELPA_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA
  LEFT JOIN XELPA_MAT.FORNECEDOR FAV ON FAV.CODIGO_FORNECEDOR = NVL(T.CODIGO_FAVORECIDO, T.CODIGO_FORNECEDOR)
  LEFT JOIN XELPA_FIN.BANCO B ON B.CODIGO_BANCO = FAV.CODIGO_BANCO
 WHERE NVL(T.ORIGEM, ' ') <> 'A'
   AND (T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM XELPA_MAT.VENCIMENTOS_NOTA V
                                       WHERE V.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)
        OR (T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA
            AND NOT EXISTS (SELECT 1 FROM XELPA_MAT.VENCIMENTOS_NOTA V
                             WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)))
 ORDER BY T.DATA_VENCIMENTO, T.SEQUENCIAL_TITULO_PAGAR)"));
}

void TF_Nota_Entrada_Detalhe_Novo::btnProtocoloClick() {
    reabreDaNota(*Q_Protocolo);
    struct Fecha {
        db::Query& q;
        // Closes the query on every way out, the warning included. Locals are destroyed in reverse
        // order, so the report created later in this method is gone before its data set closes.
        ~Fecha() { q.Close(); }
    } fecha{*Q_Protocolo};
    if (Q_Protocolo->IsEmpty()) {
        ui::MessageDlg(QStringLiteral("Não existe Protocolo a ser impresso!"), ui::mtWarning, ui::mbOK);
        return;
    }
    auto relatorio = ppProtocolo();
    Preview(*relatorio);
}

// Lays out one detail band by fixed coordinates, keeps pointers to the few elements that vary, and
// attaches the handlers that change them during printing. The caller owns the report, but its
// handlers also use this form and its query, so both must outlive it.
std::unique_ptr<report::Report> TF_Nota_Entrada_Detalhe_Novo::ppProtocolo() {
    auto r = std::make_unique<report::Report>();
    r->Name = QStringLiteral("ppProtocolo");
    r->Title = QStringLiteral("Protocolo de Pagamento");
    // Margins of 10 leave 190 of the 210 mm width of an A4 sheet. The fixed positions below count
    // on that: the title number, for example, starts at 150 and is 40 wide, so it ends exactly at
    // 190.
    r->Page.Margins = {10, 10, 10, 10};
    r->DataSet = Q_Protocolo;
    r->PrintIfEmpty = false;
    r->Font.setPointSizeF(8);
    // The header has no height and prints nothing. It exists for its BeforePrint event, which
    // restarts the count of slips on each page.
    report::Band& cabecalhoPagina =
        r->AddBand(report::BandKind::PageHeader, 0, QStringLiteral("ppHeaderBand1"));
    // An A4 sheet is 297 mm high, and 277 remain within the margins. Two bands of 135 take 270 of
    // them and a third cannot fit, so raising this height beyond 138 would leave one slip to a
    // page.
    report::Band& d = r->AddBand(report::BandKind::Detail, 135, QStringLiteral("ppDetailBand1"));
    const qreal largura = r->BandWidth();

    // Adds a label of fixed height 5 and returns it so that the caller can adjust it further.
    auto rotulo = [&d](const QString& nome, const QString& texto, qreal x, qreal y, qreal w,
                       bool negrito = true) {
        auto& l = d.Add<report::Label>(nome);
        l.SetBounds(x, y, w, 5);
        l.Caption = texto;
        l.Font.setBold(negrito);
        return &l;
    };
    // The data field has to match a column alias in the SQL of criaProtocolo, so renaming one
    // there means changing it here too.
    auto campoTexto = [&d](const QString& nome, const char* campo, qreal x, qreal y, qreal w,
                           const QString& formato = {}) {
        auto& t = d.Add<report::DBText>(nome);
        t.SetBounds(x, y, w, 5);
        t.DataField = QLatin1String(campo);
        t.DisplayFormat = formato;
        return &t;
    };
    auto titulo = rotulo(QStringLiteral("ppLabel1"), QStringLiteral("Protocolo de Pagamento"), 0, 2, largura);
    titulo->Font.setPointSizeF(12);
    titulo->Alignment = Qt::AlignHCenter | Qt::AlignTop;
    // The helper gives every label a height of 5, so the bounds are set again with 7 for the
    // larger title.
    titulo->SetBounds(0, 2, largura, 7);

    rotulo(QStringLiteral("ppLabel2"), QStringLiteral("Vencimento:"), 0, 12, 22);
    campoTexto(QStringLiteral("ppDBText1"), "DATA_VENCIMENTO", 22, 12, 25, QStringLiteral("dd/mm/yyyy"));
    rotulo(QStringLiteral("ppLabel3"), QStringLiteral("Chave:"), 50, 12, 12);
    campoTexto(QStringLiteral("ppDBText2"), "CHAVE", 62, 12, 25);
    rotulo(QStringLiteral("ppLabel4"), QStringLiteral("Valor:"), 90, 12, 12);
    // The second section of kValor formats negative amounts, so -1234.5 appears in parentheses, as
    // (1,234.50) where the comma separates thousands.
    campoTexto(QStringLiteral("ppDBText3"), "VALOR", 102, 12, 30, kValor)->Alignment =
        Qt::AlignRight | Qt::AlignTop;
    campoTexto(QStringLiteral("ppDBText4"), "CODIGO_ESPECIE", 136, 12, 14);
    // This pointer and numeroNota are kept because their formats are chosen only when printing
    // starts.
    auto* numeroTitulo = campoTexto(QStringLiteral("ppDBText5"), "TITULO", 150, 12, 40);
    rotulo(QStringLiteral("ppLabel5"), QStringLiteral("Número Boleto:"), 0, 18, 28);
    campoTexto(QStringLiteral("ppDBText6"), "NUMERO_BOLETO", 28, 18, 60);

    rotulo(QStringLiteral("ppLabel6"), QStringLiteral("Fornecedor:"), 0, 26, 22);
    campoTexto(QStringLiteral("ppDBText7"), "RAZAO_SOCIAL", 22, 26, 90);
    campoTexto(QStringLiteral("ppDBText8"), "NOME_FANTASIA", 115, 26, 75);
    rotulo(QStringLiteral("ppLabel7"), QStringLiteral("CNPJ:"), 0, 32, 22);
    campoTexto(QStringLiteral("ppDBText9"), "CNPJ", 22, 32, 50);
    campoTexto(QStringLiteral("ppDBText10"), "ENDERECO1", 22, 38, 168);
    campoTexto(QStringLiteral("ppDBText11"), "ENDERECO2", 22, 44, 168);

    rotulo(QStringLiteral("ppLabel8"), QStringLiteral("Emissão:"), 0, 52, 22);
    campoTexto(QStringLiteral("ppDBText12"), "DATA_EMISSAO", 22, 52, 25, QStringLiteral("dd/mm/yyyy"));
    rotulo(QStringLiteral("ppLabel9"), QStringLiteral("Empresa:"), 50, 52, 18);
    campoTexto(QStringLiteral("ppDBText13"), "CODIGO_EMPRESA", 68, 52, 15);
    rotulo(QStringLiteral("ppLabel10"), QStringLiteral("Empresa Local"), 86, 52, 26);
    campoTexto(QStringLiteral("ppDBText14"), "CODIGO_EMPRESA_LOCAL", 112, 52, 15);
    rotulo(QStringLiteral("ppLabel11"), QStringLiteral("Banco:"), 130, 52, 14);
    campoTexto(QStringLiteral("ppDBText15"), "CODIGO_BANCO", 144, 52, 20);

    rotulo(QStringLiteral("ppLabel12"), QStringLiteral("Nota Entrada:"), 0, 60, 26);
    campoTexto(QStringLiteral("ppDBText16"), "ESPECIE", 26, 60, 14);
    auto* numeroNota = campoTexto(QStringLiteral("ppDBText17"), "NOTA_ENTRADA", 40, 60, 40);
    rotulo(QStringLiteral("ppLabel13"), QStringLiteral("Data Entrada:"), 84, 60, 26);
    campoTexto(QStringLiteral("ppDBText18"), "DATA_ENTRADA", 110, 60, 25, QStringLiteral("dd/mm/yyyy"));
    rotulo(QStringLiteral("ppLabel14"), QStringLiteral("Categoria:"), 0, 66, 26);
    campoTexto(QStringLiteral("ppDBText19"), "CATEGORIA", 26, 66, 110);
    rotulo(QStringLiteral("ppLabel15"), QStringLiteral("Valor Nota:"), 138, 66, 22);
    campoTexto(QStringLiteral("ppDBText20"), "VALOR_NOTA", 160, 66, 30, kValor)->Alignment =
        Qt::AlignRight | Qt::AlignTop;

    rotulo(QStringLiteral("ppLabel16"), QStringLiteral("Observações"), 0, 74, 40);
    auto* obs = campoTexto(QStringLiteral("ppDBMemo1"), "OBSERVACAO", 0, 80, largura);
    obs->WordWrap = true;
    // With word wrap the remarks get a box from 80 to 92, which ends just above the seller line at
    // 94. A taller box would run into it.
    obs->SetBounds(0, 80, largura, 12);

    auto* lVendedor = rotulo(QStringLiteral("ppLabel17"), QStringLiteral("Vendedor:"), 0, 94, 22);
    auto* vendedor = campoTexto(QStringLiteral("ppDBText21"), "NOME_VENDEDOR_FAV", 22, 94, 120);
    // The labels and values of the bank line are collected in one list so that they can be shown
    // or hidden together for each payable.
    QList<report::Printable*> banco;
    banco << rotulo(QStringLiteral("ppLabel18"), QStringLiteral("Banco:"), 0, 100, 14)
          << campoTexto(QStringLiteral("ppDBText22"), "BANCO_FAV", 14, 100, 60)
          << rotulo(QStringLiteral("ppLabel19"), QStringLiteral("Agência:"), 76, 100, 16)
          << campoTexto(QStringLiteral("ppDBText23"), "AGENCIA_FAV", 92, 100, 16)
          << rotulo(QStringLiteral("ppLabel20"), QStringLiteral("Dígito:"), 110, 100, 13)
          << campoTexto(QStringLiteral("ppDBText24"), "DIGITO_AGENCIA_FAV", 123, 100, 6)
          << rotulo(QStringLiteral("ppLabel21"), QStringLiteral("Conta:"), 131, 100, 12)
          << campoTexto(QStringLiteral("ppDBText25"), "CONTA_FAV", 143, 100, 26)
          << rotulo(QStringLiteral("ppLabel22"), QStringLiteral("Dígito:"), 171, 100, 13)
          << campoTexto(QStringLiteral("ppDBText26"), "DIGITO_CONTA_FAV", 184, 100, 6);

    // Three equal columns with two gaps of 10. A width of 190 gives (190 - 20) / 3, about 56.7, so
    // the columns start at 0, 66.7 and 133.3 and the last one ends at 190.
    const qreal assinatura = (largura - 20) / 3;
    const QString assinaturas[] = {QStringLiteral("Recepção"), QStringLiteral("Conferência"),
                                   QStringLiteral("Autorização")};
    for (int i = 0; i < 3; ++i) {
        const qreal x = i * (assinatura + 10);
        auto& linha = d.Add<report::Shape>(QStringLiteral("ppLineAssinatura%1").arg(i + 1));
        linha.SetBounds(x, 114, assinatura, 2);
        auto* l = rotulo(QStringLiteral("ppLabelAssinatura%1").arg(i + 1), assinaturas[i], x, 116, assinatura,
                         false);
        static_cast<report::Label*>(l)->Alignment = Qt::AlignHCenter | Qt::AlignTop;
    }
    auto& separador = d.Add<report::Shape>(QStringLiteral("ppLine1"));
    // Placed at 128 with a height of 4, so it ends at 132, inside the band of 135.
    separador.SetBounds(0, 128, largura, 4);
    separador.PenWidth = 0.5;

    // Number formats by the company's country.
    r->BeforePrint += [this, numeroTitulo, numeroNota](report::Report&) {
        // The settings query belongs to the list form and may be absent, closed or empty. Both
        // numbers then print with the default format.
        db::Query* config = m_lista.Q_ConfigXelpa;
        if (!config || !config->Active() || config->IsEmpty())
            return;
        if (config->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA")).AsInteger() != 5860) {
            numeroTitulo->DisplayFormat = QStringLiteral("#;0;");
        } else {
            numeroNota->DisplayFormat = QStringLiteral("000-###-#######;0;_");
            numeroTitulo->DisplayFormat = QStringLiteral("000-###-#######-#;0;");
        }
    };
    // Two protocols to a page: the separator goes under the first one only.
    auto contagem = std::make_shared<int>(0);
    // The counter is shared by two handlers that run after this method has returned, hence the
    // shared pointer copied into each.
    cabecalhoPagina.BeforePrint += [contagem](report::Band&, bool&) {
        *contagem = 0;
    };
    // The separator is captured by reference and the other elements by pointer. They are parts of
    // the report, which stays in place when its unique_ptr is returned, so they remain valid as
    // long as the report does.
    d.BeforePrint += [this, contagem, &separador, lVendedor, vendedor, banco](report::Band&, bool&) {
        ++*contagem;
        // The first slip on a page raises the count to 1 and shows the line, the second raises it
        // to 2 and hides it. The page header then sets it back to 0 for the next page.
        separador.Enabled = *contagem != 2;
        const bool comVendedor =
            !Q_Protocolo->FieldByName(QStringLiteral("NOME_VENDEDOR_FAV")).AsString().isEmpty();
        // Set to true or false for each row, because the same elements print every payable.
        // Setting only the hidden case would keep the line missing from all later slips.
        lVendedor->Enabled = vendedor->Enabled = comVendedor;
        // Tests the bank alone: without one, the branch and account fields are hidden with it,
        // even if they have values.
        const bool comBanco = !Q_Protocolo->FieldByName(QStringLiteral("BANCO_FAV")).AsString().isEmpty();
        for (report::Printable* p : banco)
            p->Enabled = comBanco;
    };
    return r;
}

} // namespace xelpa
