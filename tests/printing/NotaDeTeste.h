/*
 * SetUp fills the database with one complete invoice and points the printer at memory; a test then
 * alters rows through the helpers, runs a print routine on `impressora`, and reads back what was
 * delivered. The row helpers write straight to the tables, so they affect only prints started
 * after them. The reading helpers take the printer's last document and need a delivered print
 * first. Golden comparison goes through ComparaComGolden, so the switch that writes the files
 * applies here too.
 */
#pragma once
// An invoice of its own for the single-page layouts: a supplier and a client, a carrier whose name
// has accents, three items (one of them all zeros), two payables of species TIT and one of another
// species, the company's sales parameters; and the goldens of a print: the page as text and the
// call list (page settings, every text placed with its font set, pages and delivery), each text on
// its painted page.

#include "Golden.h"
#include "PaginaInteira.h"
#include "printing/LayoutNotaEntrada.h"

#include "support/ScriptedDbTest.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace notateste {

// The seed SQL repeats this number as a literal, so the two have to change together.
constexpr int kNota = 910001;

// gtest builds a new object for each test, so the printer and the item counter start fresh every
// time. Derived fixtures inherit the seeded invoice and can assert on its literal values.
class PaginaUnicaTest : public testsupport::ScriptedDbTest {
protected:
    // Called in the constructor because gtest runs that before SetUp, so the choice is already
    // made when the base class's SetUp starts.
    PaginaUnicaTest() { UseOwnDatabase(); }

    void SetUp() override {
        ScriptedDbTest::SetUp();
        // A skip raised in the base's SetUp returns only from that function; without this check
        // the seed would still be run for a skipped test.
        if (IsSkipped())
            return;
        // The figures agree with each other: the items' totals 512.50 + 500.25 + 221.75 make
        // total_produtos 1234.50, and the two TIT payables of 650.00 make valor_total 1300.00. The
        // items are entered in reverse order of their names (SAL, EMBALAGEM, CAIXA), so a page
        // sorted by name differs from one in order of entry. The third has zero quantity and unit
        // price but a total of its own. Goldens and literal expectations in the tests depend on
        // these values.
        const QString seed = QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social) VALUES (91, 'EMPRESA TESTE'), (3, 'EMPRESA TRES'),
  (4, 'PLANTA TARNWOLD'), (5, 'PLANTA MORDALE');
INSERT INTO xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao, frete)
VALUES (91001, 'COMPRA PARA INDUSTRIALIZACAO', 0);
INSERT INTO xelpa_ven.entidade (id_entidade, codigo_entidade, nome, cpf_cnpj, rg_inscricao, tipo_entidade,
  endereco, numero, bairro, cep, cidade, uf, fone)
VALUES (91001, 4321, 'FRIGORIFICO FORNECEDOR LTDA', '12.345.678/0001-95', '283456789', 'J',
  'RUA DAS PALMEIRAS', '150', 'CENTRO', '79000-000', 'CAMPO GRANDE', 'MS', '(67) 3333-4444'),
       (91002, 8765, 'ACOUGUE BOI BOM LTDA', '11.222.333/0001-81', '131234567', 'J',
  'AV. DOS BANDEIRANTES', '77', 'VILA NOVA', '78000-100', 'CUIABA', 'MT', '(65) 3222-1111');
INSERT INTO xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, id_entidade)
VALUES (91001, 'FRIGORIFICO FORNECEDOR LTDA', '12345678000195', 91001);
INSERT INTO xelpa_fin.cliente (codigo_cliente, razao_social, cgc, inscricao_estadual, id_entidade, endereco,
  numero, bairro, cidade, cep, uf, fone)
VALUES (91001, 'ACOUGUE BOI BOM LTDA', '11222333000181', '131234567', 91002, 'AV. DOS BANDEIRANTES', '77',
  'VILA NOVA', 'CUIABA', '78000-100', 'MT', '(65) 3222-1111');
INSERT INTO xelpa_ven.transportadora (sequencial_transportadora, razao_social, cgc, inscricao_estadual,
  endereco, numero, bairro, cidade, uf, placa_veiculo)
VALUES (91001, 'TRANSPORTES RÁPIDO SÃO JOÃO', '98765432000110', '281234567', 'AV. BRASIL', '2000', 'JARDIM',
  'DOURADOS', 'MS', 'ABC1D23');
INSERT INTO xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome)
VALUES (1101, 'COMPRA PARA INDUSTRIALIZACAO OU PRODUCAO RURAL DO ESTABELECIMENTO');
INSERT INTO xelpa_fis.classificacao_fiscal (id_classificacao_fiscal, codigo_ncm, codigo_classificacao)
VALUES (91001, '25010020', '2501'), (91002, '39232190', '3923'), (91003, '48191000', '4819');
INSERT INTO xelpa_mat.material (codigo_material, nome, id_classificacao_fiscal) VALUES
  (91001, 'SAL GROSSO', 91001), (91002, 'EMBALAGEM VACUO', 91002), (91003, 'CAIXA PAPELAO', NULL),
  (91004, 'ZZ ITEM DE TESTE', NULL);
INSERT INTO xelpa_ven.produto (sequencial_produto, codigo_material, id_classificacao_fiscal)
VALUES (91001, 91001, 91003), (91002, 91001, 91002), (91003, 91003, 91001);
INSERT INTO xelpa_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, codigo_cliente,
  nota_entrada, serie, especie, data_emissao, data_entrada, sequencial_categoria_entrada, total_produtos,
  valor_total, frete, descontos, despesas_acessorias, observacoes, base_icms, valor_icms, valor_ipi,
  sequencial_transportadora, especie_volumes, peso_bruto, peso_liquido)
VALUES (910001, 91, 91001, 91001, 4567, '1', 'NFE', '2026-03-02', '2026-03-05 14:30', 91001, 1234.50, 1300.00,
  65.50, 10, 4.5, 'Entrega parcial do pedido 77.' || chr(10) || '  Conferir lacres.', 1012.75, 121.53, 0, 91001,
  'CAIXAS', 1250.5, 1200);
INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, codigo_material,
  unidade_entrada, quantidade_und, valor_unitario_item, valor_unitario, valor_total, icms,
  codigo_natureza_operacao, codigo_situacao_tributaria, detalhes)
VALUES (91000001, 910001, 91001, 'SC', 25, 20.5, 20.4, 512.50, 12, 1101, '000', NULL),
       (91000002, 910001, 91002, 'UN', 1000.5, 0.5, 0.5, 500.25, 12, 1101, '020',
        'EMBALAGEM A VACUO 30X40 COM IMPRESSAO EM DUAS CORES'),
       (91000003, 910001, 91003, 'CX', 0, 0, 0, 221.75, 0, 1101, '090', '');
INSERT INTO xelpa_fin.especie_titulo (sequencial_especie_titulo, codigo_especie, descricao)
VALUES (91001, 'TIT', 'TITULO'), (91002, 'ADT', 'ADIANTAMENTO');
INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_especie_titulo, numero_titulo,
  sequencial_nota_entrada, data_vencimento, valor)
VALUES (91001, 91001, '4567/1', 910001, '2026-04-01', 650.00),
       (91002, 91001, '4567/2', 910001, '2026-05-01', 650.00),
       (91003, 91002, 'ADT9', 910001, '2026-03-01', 10);
INSERT INTO xelpa_ven.parametros (codigo_empresa, controla_numeracao_nota, especie, serie, imprime_tipo_nota)
VALUES (91, 0, 'NFE', '1', 2)
)");
        // The seed is cut only where a semicolon ends a line, so no value may contain that pair;
        // the observation's line break is written as chr(10) inside the SQL. The last statement
        // has no semicolon, which avoids an empty command at the end.
        for (const QString& comando : seed.split(QStringLiteral(";\n")))
            Sql(comando);
        impressora.Destino = pageprinter::TRDprint::Saida::Memoria;
        impressora.Tag = 1; // the set-up dialog once per object is the family's, tested with Ismerad
    }

    // The page's lines (1-based: linhas[0] is empty).
    QStringList Linhas() const {
        // The pointer is dereferenced unchecked, so a print must have been delivered before this
        // is called.
        const QString texto = QString::fromUtf8(pageprinter::PaginasTexto(*impressora.UltimoDocumento()));
        return QStringList{QString()} + texto.split(u'\n');
    }
    // Reads the invoice's printed mark: the tests expect "I" after a print and an empty string
    // after a refused one.
    QString Marca() {
        return Scalar(QStringLiteral(
                          "SELECT uso_interno FROM xelpa_mat.nota_entrada WHERE sequencial_nota_entrada = %1")
                          .arg(kNota));
    }
    // Clears the mark on every invoice, having no WHERE. Run before a print, it ensures that an
    // "I" found afterwards comes from that print and not from an earlier one.
    void Desmarca() { Sql(QStringLiteral("UPDATE xelpa_mat.nota_entrada SET uso_interno = NULL")); }
    // `quantos` more items of material 91004 (last by name), one unit of 1,00 each.
    void Itens(int quantos) {
        // arg() fills the placeholders by number, not by position, so %3 takes the third value
        // although it stands first. With `extras` at 0, two items get ids 92000001 and 92000002;
        // the next call starts at 92000003.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_mat.item_entrada (sequencial_item_entrada, sequencial_nota_entrada, "
                "codigo_material, unidade_entrada, quantidade_und, valor_unitario_item, valor_total, icms) "
                "SELECT %3 + g, %1, 91004, 'UN', 1, 1, 1, 0 FROM generate_series(1, %2) g")
                .arg(kNota)
                .arg(quantos)
                .arg(92000000 + extras));
        extras += quantos;
    }
    // The invoice with exactly `quantos` items (the fixture's three, then more).
    void SoItens(int quantos) {
        // Extra items have ids above 92000000 and the seeded ones are 91000001 to 91000003, so
        // this removes just the extras. `extras` is not reset: SoItens(18) adds 92000001 to
        // 92000015, and a following SoItens(19) adds 92000016 to 92000031.
        Sql(QStringLiteral("DELETE FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada > 92000000"));
        // Below three, seeded rows are deleted as well: for 2, everything above 91000002. They are
        // not put back, so within one test a larger count has to come before such a call, not
        // after it.
        if (quantos < 3)
            Sql(QStringLiteral("DELETE FROM xelpa_mat.item_entrada WHERE sequencial_item_entrada > %1")
                    .arg(91000000 + quantos));
        else
            Itens(quantos - 3);
    }
    // `sql` is an SQL expression, not plain text: a literal brings its own quotes, and calls such
    // as repeat('x', 123) work. It must not contain a percent sign followed by a digit, since the
    // second arg() also searches the text just inserted.
    void Observacoes(const QString& sql) {
        Sql(QStringLiteral(
                "UPDATE xelpa_mat.nota_entrada SET observacoes = %1 WHERE sequencial_nota_entrada = %2")
                .arg(sql)
                .arg(kNota));
    }
    // `quantos` payables of species TIT in all, due a month apart.
    void Titulos(int quantos) {
        // Deleting by species leaves the ADT payable in place and frees the ids from 91101 for the
        // insert.
        Sql(QStringLiteral("DELETE FROM xelpa_fin.titulo_pagar WHERE sequencial_especie_titulo = 91001"));
        // The step is 31 days, not a calendar month: the first falls due on 2026-04-01, the fifth
        // on 2026-08-03 with a value of 500.
        Sql(QStringLiteral(
                "INSERT INTO xelpa_fin.titulo_pagar (sequencial_titulo_pagar, sequencial_especie_titulo, "
                "numero_titulo, sequencial_nota_entrada, data_vencimento, valor) "
                "SELECT 91100 + g, 91001, '4567/' || g, %1, date '2026-03-01' + g * 31, 100 * g "
                "FROM generate_series(1, %2) g")
                .arg(kNota)
                .arg(quantos));
    }
    // Counts the printed marks written from now on.
    void ContaMarcas() {
        // Plain CREATE statements, so this can run only once per database, and Marcas() needs it
        // to have run.
        Sql(QStringLiteral("CREATE TABLE marcas_teste (n int)"));
        Sql(QStringLiteral("CREATE FUNCTION conta_marca() RETURNS trigger LANGUAGE plpgsql AS "
                           "$$ BEGIN INSERT INTO marcas_teste VALUES (1); RETURN NEW; END $$"));
        // PostgreSQL fires this whenever an UPDATE names the column, even if the value stays the
        // same, and once per row. A Desmarca() made after this point is therefore counted too.
        Sql(QStringLiteral("CREATE TRIGGER conta_marca AFTER UPDATE OF uso_interno ON xelpa_mat.nota_entrada "
                           "FOR EACH ROW EXECUTE FUNCTION conta_marca()"));
    }
    int Marcas() { return Scalar(QStringLiteral("SELECT count(*) FROM marcas_teste")).toInt(); }

    // The call list of the last delivered document: the page settings, every text with its line,
    // column and font set in the order placed, each page's end and the delivery.
    QByteArray Chamadas() const {
        const pageprinter::Documento& d = *impressora.UltimoDocumento();
        // Indexed by the numeric value of the document's font, so the names must stay in the order
        // of that enum.
        static const char* tamanhos[] = {"S05cpp", "S10cpp", "S12cpp", "S15cpp", "S17cpp", "S20cpp"};
        QString out = QStringLiteral("FonteTamanhoPadrao %1 TamanhoQteColunas %2 TamanhoQteLinhas %3 "
                                     "TamanhoQteLPP %4 UsaGerenciadorImpr %5 Preview %6\nAbrir\n")
                          .arg(QLatin1String(tamanhos[int(d.fonte)]))
                          .arg(d.colunas)
                          .arg(d.linhas)
                          .arg(d.espacamento == pageprinter::Espacamento::Seis ? "Seis" : "Oito")
                          .arg(impressora.UsaGerenciadorImpr)
                          .arg(impressora.OpcoesPreview.Preview);
        // The order here fixes the order of names in the call list. A font bit without an entry
        // would leave no trace there, and a text with only that bit would be listed as plain Imp.
        static const std::pair<unsigned, const char*> fontes[] = {{pageprinter::negrito, "negrito"},
                                                                  {pageprinter::expandido, "expandido"},
                                                                  {pageprinter::comp12, "comp12"},
                                                                  {pageprinter::comp17, "comp17"},
                                                                  {pageprinter::comp20, "comp20"}};
        for (const pageprinter::Pagina& pagina : d.paginas) {
            for (const pageprinter::Texto& t : pagina.textos) {
                QStringList nomes;
                for (const auto& [bit, nome] : fontes)
                    if (t.fontes & bit)
                        nomes << QLatin1String(nome);
                // The text goes in with the last arg() call, and in the ImpF form together with
                // the font names in a single pass, so a percent sign and digit inside a printed
                // text are not taken for a placeholder. Bold and comp17 together give
                // [negrito,comp17].
                out += nomes.isEmpty()
                           ? QStringLiteral("Imp(%1, %2, \"%3\")\n").arg(t.linha).arg(t.coluna).arg(t.texto)
                           : QStringLiteral("ImpF(%1, %2, \"%3\", [%4])\n")
                                 .arg(t.linha)
                                 .arg(t.coluna)
                                 .arg(t.texto, nomes.join(u','));
            }
            // Written after the last page as well, so the number of these lines equals the number
            // of pages.
            out += QStringLiteral("Novapagina\n");
        }
        out += QStringLiteral("Fechar\n");
        return out.toUtf8();
    }

    // Compares with tests/data/printing/<nome>; XELPA_GRAVA_GOLDEN writes it instead. The time of
    // the print (client-party Cordaine layouts) is masked.
    static void Golden(const QString& nome, QByteArray atual, bool mascaraHora = false) {
        // Only a full time matches: 14:30:05 is masked, 14:30 is not. The mask has the same eight
        // characters, so the columns after it do not move. It is applied before the golden is
        // written or compared, so both sides carry it.
        if (mascaraHora)
            atual = QString::fromUtf8(atual)
                        .replace(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b")),
                                 QStringLiteral("HH:MM:SS"))
                        .toUtf8();
        ComparaComGolden(nome, atual);
    }
    // The page and the call list of the last print against their goldens <base>.txt and
    // <base>.chamadas.txt.
    void Goldens(const QString& base, bool mascaraHora = false) const {
        // Runs in write mode too; its expectations are not fatal, so the goldens are still handled
        // after a failure.
        EsperaTextosDentroDaPagina(*impressora.UltimoDocumento());
        Golden(base + QStringLiteral(".txt"), pageprinter::PaginasTexto(*impressora.UltimoDocumento()),
               mascaraHora);
        // A fatal assertion in the page comparison leaves only ComparaComGolden, so the call list
        // is still compared. It shows fonts and placing order, which the text page does not.
        Golden(base + QStringLiteral(".chamadas.txt"), Chamadas(), mascaraHora);
    }

    pageprinter::TRDprint impressora;
    // Items added so far by Itens(), used as the offset for new ids; it only grows, so ids are not
    // reused after a delete.
    int extras = 0;
};

} // namespace notateste
