/*
 * Extends the base coupon fixture with everything needed to generate the text of one complete
 * coupon and compare it with a stored file. SetUp completes the company, settings and point of
 * sale that the base inserted, then adds coupon 701 with its items and receipts. A test has
 * configura to prepare the console, monta to generate the coupon and confere to check the result.
 * The generated text is also saved under the build directory, so a difference can be inspected
 * there.
 */
#pragma once
// The coupon 701 of the TX2 and send tests: a full NFC-e of company 9901 with its items, receipts,
// intermediary and notes, and the golden-file comparison of its text.

#include "CupomFixture.h"

#include "edocs/tx2/TextoTX2.h"

#include <QDir>
#include <QFile>

namespace cupomteste {

using namespace edocs::cupom;

namespace detalhe {

// The key agrees with the coupon row inserted below: state 41, year and month 2406, the company's
// CNPJ, model 65, series 1 and number 701. A change to one of those values in the row has to be
// made here too.
inline const QString kChave701 = QStringLiteral("41240612345678000199650010000007011000007015");

// A file that cannot be opened gives an empty array rather than an error, so a missing golden file
// appears as a difference from the produced text. The path is joined at compile time, so
// XELPA_SOURCE_DIR must be a string literal.
inline QByteArray golden(const QString& nome) {
    QFile f(QStringLiteral(XELPA_SOURCE_DIR "/tests/data/edocs_cupom/") + nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the directory if needed and replaces the previous run's copy. A failure to write is
// ignored, since this copy is only for inspection and does not decide the test.
inline void guardaProduzido(const QString& nome, const QByteArray& texto) {
    QDir().mkpath(QStringLiteral(XELPA_BINARY_DIR "/tests/edocs_cupom/produzido"));
    QFile f(QStringLiteral(XELPA_BINARY_DIR "/tests/edocs_cupom/produzido/") + nome);
    if (f.open(QIODevice::WriteOnly))
        f.write(texto);
}

} // namespace detalhe

// Coupon 701 of company 9901: two items, a cash receipt with change and two card receipts (an
// ALELO and an ELO card), an e-mail, the point of sale printing through the manager, an order
// category with an intermediary, in homologation; the notes in force since 2021.
class MontaNFCeTest : public CupomTest {
protected:
    void SetUp() override {
        CupomTest::SetUp();
        if (IsSkipped())
            return;
        // The UPDATEs rely on rows from the base SetUp; without them they would change nothing and
        // raise no error. Varios splits at every semicolon, so no text value here may contain one.
        // The notes' dates all precede the coupon's issue on 2024-06-03, and one of the notes is
        // for model 55, not the coupon's 65.
        Varios(QStringLiteral(
            "UPDATE xelpa_pdv.empresa SET razao_social = 'Frigorifico Teste Ltda', nome_fantasia = 'Frigo "
            "Teste', "
            "endereco = 'Rua das Carnes', numero = '', bairro = 'Centro', codigo_municipio = 4106902, "
            "cidade = 'Curitiba', uf = 'PR', cep = '80.010-000', fone = '(41) 3333-4444', "
            "inscricao_estadual = '90.123.456-78' WHERE codigo_empresa = 9901;"
            "UPDATE xelpa_pdv.parametros SET identificacao_ambiente_nfce = 2, cnpj_resp_tecnico = "
            "'11222333000181', "
            "nome_resp_tecnico = 'Suporte', email_resp_tecnico = 'suporte@exemplo.com.br', "
            "fone_resp_tecnico = '(41) 99999-0000';"
            "UPDATE xelpa_pdv.pdv SET nfce_impressora = 'Caixa 1' WHERE sequencial_pdv = 1;"
            "INSERT INTO xelpa_pdv.modelo_documento_efd (id_modelo_documento_efd, codigo) VALUES (65, '65'), "
            "(55, '55');"
            "INSERT INTO xelpa_pdv.categoria_pedido (sequencial_categoria_pedido, cnpj_intermediador, "
            "identificacao_perfil, utiliza_intermediador) VALUES (31, '44555666000177', 'LOJA-XYZ', 1);"
            "INSERT INTO xelpa_pdv.natureza_operacao (id_natureza_operacao, codigo, nome) VALUES "
            "(1, '5102', 'VENDA DE MERCADORIA'), (2, '5405', 'VENDA COM ST');"
            "INSERT INTO xelpa_pdv.forma_pagamento (codigo_forma_pgto, codigo_forma_pgto_sefaz, descricao, "
            "ativo) "
            "VALUES ('01', '01', 'Dinheiro', 1), ('03', '03', 'Cartão de Crédito', 1), ('17', '17', 'PIX', "
            "1), "
            "('99', '99', 'Outros', 1);"
            "INSERT INTO xelpa_pdv.operadora_cartao (id_operadora_cartao, descricao, cnpj, uf) VALUES "
            "(1, 'Alelo Alimentação', '04.740.876/0001-25', 'SP'), (2, 'Elo Serviços', '09.227.084/0001-75', "
            "'SP');"
            "INSERT INTO xelpa_pdv.nota_tecnica_vigencia (codigo, versao, modelo, ambiente, data_vigencia) "
            "VALUES "
            "('2020.006', 1.00, '65', 'H', '2021-06-01'), ('2020.006', 1.10, '65', 'H', '2021-06-01'), "
            "('2020.006', 1.20, '65', 'H', '2021-06-01'), ('2023.004', 1.11, '65', 'H', '2024-01-01'), "
            "('2020.006', 1.00, '55', 'H', '2021-06-01');"));
        // Run on its own because the access key is filled in through arg(). The coupon and NF-e
        // fields differ on purpose of comparison: series 1 against 2, number 701 against 9701, so
        // taking one for the other shows in the text.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_pdv.cupom (id_cupom, numero_cupom, situacao, chave_acesso, serie, "
                "serie_nfe, "
                "numero_documento, tipo_nota, codigo_empresa, sequencial_pdv, sequencial_categoria_pedido, "
                "id_modelo_documento_efd, tipo_emissao_nfce, data_emissao, cpf, valor_troco, email) VALUES "
                "(701, 701, 'D', '%1', '1', '2', 9701, 'NFC', 9901, 1, 31, 65, 1, '2024-06-03 14:25:36', "
                "'00000000000', 2.50, 'cliente@exemplo.com.br')")
                .arg(detalhe::kChave701));
        // The amounts fit together, so change them as a set. Item 1 is 1.2345 x 59.90 = 73.95
        // rounded, with ICMS at 12% = 8.87, and item 2 is 30.00, which makes 103.95. Receipts 1 to
        // 3 give 20.00 + 50.00 + 33.95 = 103.95. Receipts 4 and 5 share authorization CANCEL1, the
        // second with operation CNC, and stand outside that sum. Receipt 3 has no operator id, so
        // its card can be recognised only by the name 'elo credito'.
        Varios(QStringLiteral(
            "INSERT INTO xelpa_pdv.cupom_item (id_cupom, numero_item, codigo_produto, descricao, ean, ncm, "
            "cest, cfop, "
            "unidade, quantidade, valor_unitario, valor_total, origem, icms_cst, base_icms, aliquota_icms, "
            "valor_icms, "
            "pis_cst, base_pis, aliquota_pis, valor_pis, cofins_cst, base_cofins, aliquota_cofins, "
            "valor_cofins, "
            "valor_tributos, valor_desoneracao_beneficio, id_natureza_operacao) VALUES "
            "(701, 1, '1001', 'PICANHA BOVINA KG', '7891234567895', '2013000', '1700', '5102', 'KG', 1.2345, "
            "59.90, "
            "73.95, 0, '000', 73.95, 12.00, 8.87, '01', 73.95, 0.65, 0.48, '01', 73.95, 3.00, 2.22, 10.50, "
            "0, 1),"
            "(701, 2, '2002', 'LINGUICA TOSCANA KG', NULL, '16010000', NULL, '5405', 'KG', 2, 15.00, 30.00, "
            "9, '060', "
            "0, 0, 0, '04', 0, 0, 0, '04', 0, 0, 0, 4.20, 0, 2);"
            "INSERT INTO xelpa_pdv.cupom_recebimento (id_cupom, sequencia, recebimento_enviado, origem, "
            "operacao, "
            "codigo_forma_pgto, valor, id_operadora_cartao, codigo_autorizacao, nome_administradora) VALUES "
            "(701, 1, 0, 'M', NULL, '01', 20.00, NULL, NULL, NULL),"
            "(701, 2, 0, 'T', 'CRT', '03', 50.00, 1, 'A1B2C3', NULL),"
            "(701, 3, 0, 'T', 'CRT', '03', 33.95, NULL, '998877', 'elo credito'),"
            "(701, 4, 0, 'T', 'CRT', '03', 10.00, 2, 'CANCEL1', NULL),"
            "(701, 5, 0, 'T', 'CNC', '03', 10.00, 2, 'CANCEL1', NULL)"));
    }

    // Only the id and the sending type are set here; the generator fills in the rest from the
    // database. Without a memo, a null pointer is passed on to it.
    TNFCe monta(CupomEDoc& edoc, TTipoEnvioNFCe tipo = TTipoEnvioNFCe::teNFCE, FitaGravada* fita = nullptr) {
        TNFCe nfce;
        nfce.id_NFCe = core::Chave(701);
        nfce.TipoEnvio = tipo;
        edoc.gerarNFCe(nfce, fita);
        return nfce;
    }

    void confere(const TNFCe& nfce, const QString& arquivo) {
        const QByteArray texto = edocs::tx2::TextoDasLinhas(nfce.NFCe).toUtf8();
        // Saved before the comparison, so the file the failure message names has been written by
        // then.
        detalhe::guardaProduzido(arquivo, texto);
        // The comparison is byte for byte in UTF-8, so accents, line ends and trailing blanks all
        // count.
        EXPECT_EQ(texto, detalhe::golden(arquivo))
            << "produzido em build/tests/edocs_cupom/produzido/" << arquivo.toStdString();
    }

    // Differs from the base method Configura only in the case of its first letter. It calls that
    // one with the default origin, oePDV, and then sets the environment label itself, after the
    // call so that the call cannot replace it.
    void configura(CupomEDoc& edoc) {
        Configura(edoc);
        edoc.lblAmbiente = QStringLiteral("Homologação");
    }
};

} // namespace cupomteste
