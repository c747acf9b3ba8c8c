#include "ImprimeNotaEntradaZantorep.h"

#include "NumeracaoNotaPropria.h"
#include "PaginaUnica.h"
#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"

namespace printing {
namespace {

using pageprinter::comp12;

const QString kTag = QStringLiteral("/*PRG #7591*/");
constexpr int kLinhaAntesDosItens = 18;
constexpr int kLimiteItens = 13;
// The form's fields reach column 157 (the issue date at 148); the page is as wide as that.
constexpr int kColunas = 160;

constexpr Celula kCabecalho[] = {
    CFixo(4, 124, "XX"),
    CCorta(9, 2, "DESCRICAO_NATUREZA_OPERACAO", 40),
    CTexto(9, 49, "CODIGO_NATUREZA_OPERACAO"),
    CTexto(12, 2, "RAZAO_SOCIAL_FORNECEDOR"),
    CCpfCnpj(12, 104, "CGC_FORNECEDOR"),
    CTexto(12, 148, "DATA_EMISSAO"),
    CTexto(14, 4, "ENDERECO_FORNECEDOR"),
    CTexto(14, 124, "CEP_FORNECEDOR"),
    CTexto(14, 148, "DATA_ENTRADA"),
    CTexto(16, 4, "CIDADE_FORNECEDOR"),
    CTexto(16, 66, "FONE_FORNECEDOR"),
    CTexto(16, 95, "UF_FORNECEDOR"),
    CTexto(16, 106, "IE_FORNECEDOR"),
};

constexpr Celula kItens[] = {
    CTexto(0, 2, "CODIGO_MATERIAL"),
    CCorta(0, 12, "DESCRICAO", 40),
    CTexto(0, 81, "UNIDADE_ENTRADA"),
    CPositivo(0, 87, "QUANTIDADE_UND", "00#.###"),
    CPositivo(0, 100, "VALOR_UNITARIO", kMascaraDinheiro, 10),
    CPositivo(0, 120, "VALOR_TOTAL", kMascaraDinheiro, 10),
    CPositivo(0, 136, "ALIQUOTA_ICMS", "#0.0"),
};

constexpr Celula kRodape[] = {
    CDinheiro(39, 12, "BASE_CALCULO_ICMS"),
    CDinheiro(39, 44, "VALOR_ICMS"),
    CFixo(39, 80, "0,00"),
    CFixo(39, 110, "0,00"),
    CDinheiro(39, 138, "TOTAL_PRODUTOS", 10),
    CDinheiro(41, 12, "FRETE"),
    CFixo(41, 44, "0,00"),
    CFixo(41, 80, "0,00"),
    CDinheiro(41, 110, "VALOR_IPI"),
    CDinheiro(41, 138, "VALOR_TOTAL", 10),
    CSemAcentos(44, 2, "RAZAO_SOCIAL_TRANSPORTADORA"),
    CTexto(44, 99, "TIPO_FRETE"),
    CTexto(44, 102, "PLACA_CAMINHAO", comp12),
    CCpfCnpj(44, 128, "CGC_TRANSPORTADORA"),
    CTexto(46, 2, "ENDERECO_TRANSPORTADORA"),
    CTexto(46, 82, "CIDADE_TRANSPORTADORA"),
    CTexto(46, 120, "UF_TRANSPORTADORA"),
    CTexto(46, 128, "IE_TRANSPORTADORA"),
    CSimples(48, 12, "QUANTIDADE_VOLUMES"),
    CTexto(48, 20, "ESPECIE_VOLUMES"),
    CDinheiro(48, 116, "PESO_BRUTO", 10),
    CDinheiro(48, 142, "PESO_LIQUIDO", 10),
};

// The company's next number: by the sales parameters' species and series when they control the
// numbering, else by species "NF"; returned invoices (origin "D") aside. The parameters row is
// locked, so that two prints of one company never take one number. Invalid without parameters.
QVariant numeroSeguinte(const QVariant& empresa) {
    auto q = xelpa::AbreConsulta(QStringLiteral(R"(SELECT %1
       CASE WHEN P.CONTROLA_NUMERACAO_NOTA = 1 THEN
            (SELECT COALESCE(MAX(N.NOTA_ENTRADA), 0) + 1 FROM XELPA_MAT.NOTA_ENTRADA N
              WHERE N.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND N.ESPECIE = P.ESPECIE AND N.SERIE = P.SERIE
                AND COALESCE(N.ORIGEM, ' ') <> 'D')
       ELSE (SELECT COALESCE(MAX(N.NOTA_ENTRADA), 0) + 1 FROM XELPA_MAT.NOTA_ENTRADA N
              WHERE N.CODIGO_EMPRESA = P.CODIGO_EMPRESA AND N.ESPECIE = 'NF'
                AND COALESCE(N.ORIGEM, ' ') <> 'D')
       END NOTA_ENTRADA
  FROM XELPA_VEN.PARAMETROS P
 WHERE P.CODIGO_EMPRESA = :EMPRESA
   FOR UPDATE OF P)")
                                     .arg(kTag),
                                 {{QStringLiteral("EMPRESA"), empresa}});
    return q->Eof() ? QVariant() : q->FieldByName(QStringLiteral("NOTA_ENTRADA")).Value();
}

// The page with `numero` (already "000000"), up to its end.
void compoe(pageprinter::ImpressoraPaginas& p, const db::Query& cab, const QString& numero,
            core::Chave sequencial) {
    p.ImpF(4, 144, numero, comp12);
    ImprimeCelulas(p, cab, kCabecalho);

    auto itens = AbreComChave(SqlItens(kTag), sequencial);
    int contador = 0;
    ImprimeItens(p, *itens, kItens, kLinhaAntesDosItens, contador, kLimiteItens);
    VerificaLimiteItens(contador, kLimiteItens);

    const QStringList obs = PecasObservacao(cab.FieldByName(QStringLiteral("OBSERVACOES")).AsString(), 80, 3);
    for (int i = 0; i < obs.size(); ++i)
        p.Imp(33 + i, 7, i == 2 ? obs[i].trimmed() : obs[i]);
    // Line 39, column 138 is the form's products total: TOTAL_PRODUTOS alone prints there (the net
    // value of the products, less discounts and expenses, has no box of its own).
    ImprimeCelulas(p, cab, kRodape);
    p.ImpF(62, 144, numero, comp12);
    p.Novapagina();
}

} // namespace

void ImprimeNotaEntradaZantorep(QObject*, pageprinter::ImpressoraPaginas& p, core::Chave sequencial) {
    auto cab = AbreComChave(SqlCabecalho(kTag, Parte::Fornecedor), sequencial);
    ConfiguraPagina(p,
                    {pageprinter::Tamanho::S20cpp, kColunas, 66, pageprinter::Espacamento::Seis, false, {}});
    DocumentoImpressao documento(p);
    if (cab->Eof())
        return;
    if (cab->FieldByName(QStringLiteral("USO_INTERNO")).AsString() == QStringLiteral("I")) {
        compoe(p, *cab, NumeroNota(cab->FieldByName(QStringLiteral("NOTA_ENTRADA")).Value()), sequencial);
        SetupUmaVez(p);
        EntregaEMarca(documento, sequencial, kTag);
        return;
    }

    // A first print: the number printed is stored with the mark, in one unit under the lock of the
    // company's numbering, so that no other invoice prints it and a later print repeats it. The
    // set-up dialog comes first: no dialog of it waits with the numbering locked.
    SetupUmaVez(p);
    const QVariant empresa = cab->FieldByName(QStringLiteral("CODIGO_EMPRESA")).Value();
    bool semParametros = false;
    db::UnitOfWork::Run([&](db::UnitOfWork& unidade) {
        TravaSequencias(unidade.connection(), empresa);
        auto nota = AbreComChave(
            QStringLiteral("SELECT %1 USO_INTERNO, NOTA_ENTRADA FROM XELPA_MAT.NOTA_ENTRADA\n"
                           " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA FOR UPDATE")
                .arg(kTag),
            sequencial);
        if (nota->Eof())
            throw core::Exception(
                QStringLiteral("A nota de entrada %1 não existe mais.").arg(sequencial.valor()));
        // Printed meanwhile by another station: its number stands.
        const QVariant numero =
            nota->FieldByName(QStringLiteral("USO_INTERNO")).AsString() == QStringLiteral("I")
                ? nota->FieldByName(QStringLiteral("NOTA_ENTRADA")).Value()
                : numeroSeguinte(empresa);
        if (!numero.isValid()) {
            semParametros = true;
            return;
        }
        compoe(p, *cab, NumeroNota(numero), sequencial);
        if (!documento.Fecha())
            return;
        xelpa::ExecutaSql(
            QStringLiteral("UPDATE %1 XELPA_MAT.NOTA_ENTRADA SET USO_INTERNO = 'I', NOTA_ENTRADA = :NOTA\n"
                           " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA")
                .arg(kTag),
            {{QStringLiteral("NOTA"), numero},
             {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), sequencial.valor()}});
    });
    if (semParametros) {
        ui::MessageDlg(QStringLiteral("A empresa %1 não possui parâmetros de vendas (XELPA_VEN.PARAMETROS) "
                                      "para numerar a nota. A nota não foi numerada nem impressa.")
                           .arg(empresa.toString()),
                       ui::mtWarning, ui::mbOK);
        ui::Abort();
    }
}

} // namespace printing
