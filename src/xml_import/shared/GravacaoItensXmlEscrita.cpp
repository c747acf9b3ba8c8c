/*
 * Writes an imported document's lasting traces to the database: the codes and unit factors
 * remembered for later imports, then the item, cost, purchase order and payable rows of one
 * invoice. Grava runs the steps in a fixed order over members prepared beforehand (the grid's
 * rows, the grouped items, the costs and the title positions). Most steps follow one path: rows
 * are gathered in a LinhasArrays, De turns them into a FROM item, Valores gives its parameters,
 * and one statement writes them all. A step with nothing to write returns without touching the
 * database. No step opens or ends a transaction, so an exception in a late step leaves the earlier
 * writes to the caller's.
 */
#include "xml_import/shared/GravacaoItensXml.h"
#include "xml_import/shared/GravacaoItensXml_p.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Exception.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Types.h"
#include "xml_import/newest/GradeItensXml.h"
#include "xml_import/reading/DocumentoXml.h"
#include "xml_import/reading/ImpostosXml.h"
#include "xml_import/shared/GravacaoImportacaoXml.h"
#include "xml_import/shared/ImportacaoGravada.h"
#include "xml_import/shared/NormalizaDepara.h"
#include "xml_import/shared/OrdensListadas.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>

namespace xml_import {
namespace gravacao_itens {

// A code that is a number in its table (a material, a warehouse): Null when it is none.
QVariant NumeroOuNulo(const db::Field& f) {
    if (f.IsNull())
        return {};
    // A text field goes through CodigoDoTexto, the reading MesmoCodigo's operands get as well; a
    // field of another type is handed on as it stands.
    if (f.DataType() == db::FieldType::String)
        return CodigoDoTexto(f.AsString());
    return f.Value();
}

// Two codes read the same way (CodigoDoTexto), both set and equal.
bool MesmoCodigo(const QVariant& a, const QVariant& b) {
    // Two Nulls are not the same code: a row without a code must not count as already remembered.
    return !db::IsNull(a) && !db::IsNull(b) && Chave(a) == Chave(b);
}

// The rows of a set-based write, as one array parameter per column that the statement unnests
// (`De`): every value bound, never spliced. A column a row does not set is Null in it.
class LinhasArrays {
public:
    // Opens a row and must come before its columns, since campo files each value under the current
    // count. Numbering starts at 1, and n carries the row order into the statements, where it
    // decides which of several rows with one key wins.
    void Linha() {
        ++m_linhas;
        campo("n", QString::number(m_linhas));
    }
    // Digits need no quotes in the array form, so the number's own text is the element.
    LinhasArrays& operator()(const char* chave, const Decimal& v) {
        campo(chave, v.ToString());
        return *this;
    }
    LinhasArrays& operator()(const char* chave, int v) {
        campo(chave, QString::number(v));
        return *this;
    }
    // A text; an empty one is Null.
    LinhasArrays& operator()(const char* chave, const QString& v) {
        // A null QString is campo's sign for Null, so an empty text is turned into one. Any other
        // text is quoted, which keeps a text reading NULL apart from a missing value.
        campo(chave, v.isEmpty() ? QString() : Texto(v));
        return *this;
    }
    // The order of the tests matters: Null and invalid dates go first, and a Decimal is caught
    // before the last branch, which reads what is left as a 64-bit integer and would drop a
    // fraction. A date and time has no branch of its own, so callers pass a plain date.
    LinhasArrays& operator()(const char* chave, const QVariant& v) {
        if (db::IsNull(v) || (v.metaType().id() == QMetaType::QDate && !v.toDate().isValid()))
            campo(chave, QString());
        else if (db::IsDecimal(v))
            campo(chave, v.value<Decimal>().ToString());
        else if (v.metaType().id() == QMetaType::QDate)
            campo(chave, v.toDate().toString(Qt::ISODate));
        else if (v.metaType().id() == QMetaType::QString)
            (*this)(chave, v.toString());
        else
            campo(chave, QString::number(v.toLongLong()));
        return *this;
    }
    int Linhas() const { return m_linhas; }
    // The rows as a FROM item named `alias`, its columns as `colunas` declares them ("n integer, codigo
    // varchar, ..."), one array parameter per column (":alias_column"). The arrays are unnested side by
    // side in a select list, a row at a time, not each stored whole first as a FROM item's would be.
    QString De(const char* alias, const char* colunas) const {
        // For alias l and the columns "n integer, codigo varchar" the result is (SELECT
        // unnest(CAST(:l_n AS integer[])) AS n, unnest(CAST(:l_codigo AS varchar[])) AS codigo) AS
        // l. The arrays must be equally long to keep their rows together, which Valores sees to by
        // padding.
        QStringList arrays;
        for (const QString& c : QString::fromLatin1(colunas).split(QLatin1Char(','))) {
            // The first word is the column and the second its type. A type must therefore be a
            // single word without a comma: anything after the second word is ignored, and a comma
            // would start another column.
            const QStringList partes = c.simplified().split(QLatin1Char(' '));
            arrays << QStringLiteral("unnest(CAST(:%1_%2 AS %3[])) AS %2")
                          .arg(QLatin1String(alias), partes.at(0), partes.at(1));
        }
        return QStringLiteral("(SELECT %1) AS %2")
            .arg(arrays.join(QStringLiteral(", ")), QLatin1String(alias));
    }
    // The parameters of `De`: the columns of `colunas` the rows did not set are Null in every row.
    QVariantMap Valores(const char* alias, const char* colunas) const {
        // Takes the same alias and column list as De, or the parameter names would not match those
        // in the statement. A column that was set on the rows but is not in the list is left out
        // without any error.
        QVariantMap v;
        for (const QString& c : QString::fromLatin1(colunas).split(QLatin1Char(','))) {
            const QString nome = c.simplified().split(QLatin1Char(' ')).at(0);
            const auto it = std::find(m_nomes.begin(), m_nomes.end(), nome);
            QString array;
            int linhas = 0;
            if (it != m_nomes.end()) {
                const Coluna& col = m_colunas[size_t(it - m_nomes.begin())];
                // Room for the stored text, five characters for each ",NULL" still to be added,
                // and the two braces.
                array.reserve(col.texto.size() + (m_linhas - col.linhas) * 5 + 2);
                array += QLatin1Char('{');
                array += col.texto;
                linhas = col.linhas;
            } else {
                array.reserve(m_linhas * 5 + 2);
                array += QLatin1Char('{');
            }
            // Fills the rows after the last one that set the column. With three rows and a value 5
            // in the first alone, the array becomes {5,NULL,NULL}.
            for (; linhas < m_linhas; ++linhas)
                array += linhas > 0 ? QLatin1String(",NULL") : QLatin1String("NULL");
            array += QLatin1Char('}');
            v.insert(QLatin1String(alias) + QLatin1Char('_') + nome, array);
        }
        return v;
    }

private:
    // A text element quoted for the server's array form.
    static QString Texto(const QString& s) {
        // Inside the quotes a comma, a brace or the word NULL is plain text; just the quote and
        // the backslash need a backslash before them. The text a"b becomes "a\"b".
        QString r;
        r.reserve(s.size() + 2);
        r += QLatin1Char('"');
        for (const QChar c : s) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
                r += QLatin1Char('\\');
            r += c;
        }
        r += QLatin1Char('"');
        return r;
    }
    // Each column's elements so far, as the array's text without its braces: the rows before the
    // current one that did not set it are Null in it.
    struct Coluna {
        QString texto;
        // How many rows texto covers so far. It may lag behind the row count, and the gap is
        // filled when the column is next set or when Valores builds the array.
        int linhas = 0;
        // Where the last element begins in texto, its leading comma included, so that a second
        // value for the same row can cut it off whole.
        qsizetype inicioUltima = 0;
    };
    // Puts one element, already in array form, into the named column of the current row. A column
    // first set in row 3 starts as NULL,NULL and then takes its value, so that element number and
    // row number agree.
    void campo(const char* chave, const QString& valor) {
        // The columns come in the same order in every row, each named by the same literal: the next
        // one is tried first, by the name's address.
        size_t k = m_proxima;
        // Equal addresses prove equal names, as the callers pass literals. Different addresses
        // prove nothing, because one text may be stored more than once, so the name itself is then
        // looked up. A missed guess costs no more than that search, as happens when a new row goes
        // back to "n".
        if (k >= m_chaves.size() || m_chaves[k] != chave) {
            const QLatin1String nome(chave);
            k = size_t(std::find(m_nomes.begin(), m_nomes.end(), nome) - m_nomes.begin());
            // The three vectors share one index per column and must grow together.
            if (k == m_nomes.size()) {
                m_nomes.push_back(nome);
                m_chaves.push_back(chave);
                m_colunas.emplace_back();
            }
        }
        Coluna& c = m_colunas[k];
        if (c.linhas == m_linhas) {
            // Set again in the same row: the last value holds.
            c.texto.truncate(c.inicioUltima);
            --c.linhas;
        }
        // Stops one short of the current row, whose own element is added below.
        for (; c.linhas < m_linhas - 1; ++c.linhas)
            c.texto += c.linhas > 0 ? QLatin1String(",NULL") : QLatin1String("NULL");
        // Taken before the comma is written, so that cutting back to this point leaves no stray
        // comma behind.
        c.inicioUltima = c.texto.size();
        if (c.linhas > 0)
            c.texto += QLatin1Char(',');
        // The test is for null, not for empty, because callers mark a missing value with a null
        // QString.
        if (valor.isNull())
            c.texto += QLatin1String("NULL");
        else
            c.texto += valor;
        ++c.linhas;
        // The guess for the next call: the column after this one.
        m_proxima = k + 1;
    }
    std::vector<QString> m_nomes;
    std::vector<const char*> m_chaves; // the name each column was first given by
    std::vector<Coluna> m_colunas;
    size_t m_proxima = 0;
    int m_linhas = 0;
};

// The statements' rows.
const char* const kColunas0 = "n integer, codigo varchar, material numeric, descricao varchar";
// The names here are those given to the rows in gravaConversoes and those its statement reads; a
// renamed column has to change in all three places. The same holds for the other lists.
const char* const kColunas1 = "n integer, material numeric, unidade varchar, fator numeric";
// The "de" columns hold the document's codes and the "para" columns the own ones, in four pairs
// that the statement sends to four tables.
const char* const kColunas2 = "n integer, cfop_de numeric, cfop_para numeric, icms_de varchar, icms_para "
                              "varchar, ipi_de varchar, ipi_para varchar, pis_de varchar, pis_para varchar";
// One name may feed several columns of the item table: icms_para, pis_para, reducao, aliquota_pis
// and aliquota_cofins are each read more than once by the statement in gravaItens.
const char* const kColunas3 =
    "n integer, material numeric, almoxarifado numeric, unidade varchar, unidade_entrada varchar, quantidade "
    "numeric, quantidade_und numeric, quantidade_conversao numeric, valor_unitario numeric, "
    "valor_unitario_item numeric, "
    "valor_mercadoria numeric, valor_total numeric, desconto numeric, despesas numeric, frete numeric, "
    "aplicacao_direta numeric, qtde_caixa numeric, cfop numeric, icms_para varchar, "
    "ipi_para varchar, "
    "pis_para varchar, ipi numeric, valor_ipi numeric, credita_ipi numeric, aliquota_ipi_nfe numeric, "
    "base_ipi numeric, valor_ipi_nfe numeric, icms numeric, aliquota_icms_nfe numeric, valor_icms_nfe "
    "numeric, credita_icms numeric, credita_icms_st numeric, reducao numeric, base_icms numeric, "
    "base_icms_st numeric, aliquota_icms_st numeric, valor_icms_st numeric, credita_pis numeric, "
    "credita_cofins numeric, aliquota_pis numeric, aliquota_cofins numeric, valor_pis numeric, valor_cofins "
    "numeric, base_pis numeric, base_cofins numeric, base_st_ret numeric, aliquota_st_ret numeric, "
    "reducao_st_ret numeric, formato_st_ret numeric, valor_st_ret numeric, nota_saida numeric, id_icms "
    "numeric, id_ipi numeric, id_pis numeric";
const char* const kColunas4 =
    "n integer, material numeric, almoxarifado numeric, objeto numeric, empenho numeric, valor numeric";
// vencimento is sent as an ISO date without a time, which the cast to timestamp reads as midnight.
const char* const kColunas5 =
    "n integer, titulo numeric, fornecedor numeric, vencimento timestamp, valor numeric, numero varchar";

// On an equal name the value of `mais` replaces the one in `valores`. The names do not meet here,
// since the row parameters begin with the alias and an underscore.
QVariantMap Com(QVariantMap valores, const QVariantMap& mais) {
    valores.insert(mais);
    return valores;
}

} // namespace gravacao_itens

// ------------------------------------------------------------------ inside the unit

void GravacaoItensXml::Grava(core::Chave nota) {
    // The first three steps and the CT-e parameter do not take the invoice's key; the others write
    // rows that carry it. The titles come last because the cost function called there is given the
    // invoice, whose item and cost rows should be in place by then.
    gravaProdutosFornecedor();
    gravaConversoes();
    gravaDepara();
    gravaItens(nota);
    gravaParametroCte();
    gravaCustos(nota);
    gravaOrdensCompra(nota);
    gravaTitulos(nota);
}

// The supplier's product codes, each remembered as the material of its row (in the normal form the
// item mapping looks it up by); a code remembered as another material now names this one.
void GravacaoItensXml::gravaProdutosFornecedor() {
    using namespace gravacao_itens;
    // No supplier (a return's party is a customer): no supplier's codes to remember.
    if (m_regras.semProdutosEmDevolucao && m_categoria.devolucao == 1)
        return;
    // What the mapping read earlier for this category, or null when there is no such answer. With
    // null nothing can be skipped beforehand, and the statement's own tests decide.
    const RespostaDepara* lido = m_imp.DeparaLido(m_imp.FSeqCategoriaEntrada());
    LinhasArrays j;
    for (const Linha& l : m_linhas) {
        // The code is compared and stored in its normal form. A row with no code left after that,
        // or with no material chosen, has nothing to remember.
        const QString codigo = CodigoFornecedorDepara(l.produtoDe);
        if (codigo.isEmpty() || db::IsNull(l.material))
            continue;
        // The material the mapping found remembered and the clerk kept: nothing to write.
        if (lido)
            if (const auto p = lido->produtos.find(codigo);
                p != lido->produtos.end() && MesmoCodigo(CodigoDoTexto(p->second.codigoMaterial), l.material))
                continue;
        // The same code may be added more than once. The statement keeps the row with the highest
        // n: if rows 1 and 4 sent here name different materials for one code, the material of row
        // 4 is remembered.
        j.Linha();
        j("codigo", codigo)("material", l.material)("descricao", l.descricaoPara);
    }
    if (j.Linhas() == 0)
        return;
    // DISTINCT ON is needed for correctness as well, since PostgreSQL refuses an ON CONFLICT
    // update that meets the same row twice in one statement. The unit comes from the material's
    // own record and is Null when that record is not found. An updated row keeps its old key; the
    // number drawn from the sequence for it is then left unused.
    xelpa::ExecutaSqlPreparada(QStringLiteral(R"(
INSERT INTO xelpa_mat.material_fornecedor AS mf
  (sequencial_material_fornecedor, codigo_fornecedor, codigo_material, descricao, codigo_unidade_medida,
   codigo_material_fornecedor)
SELECT nextval('xelpa_mat.sq_material_fornecedor'), :fornecedor, x.material, x.descricao, m.codigo_unidade_medida,
       x.codigo
  FROM (SELECT DISTINCT ON (l.codigo) l.codigo, l.material, l.descricao
          FROM )") + j.De("l", kColunas0) +
                                   QStringLiteral(R"(
         ORDER BY l.codigo, l.n DESC) x
  LEFT JOIN xelpa_mat.material m ON m.codigo_material = x.material
 -- a code already remembered as this material is left as it is, untouched
 WHERE NOT EXISTS (SELECT 1 FROM xelpa_mat.material_fornecedor a
                    WHERE a.codigo_fornecedor = :fornecedor AND a.codigo_material_fornecedor = x.codigo
                      AND a.codigo_material = x.material)
ON CONFLICT (codigo_fornecedor, codigo_material_fornecedor) DO UPDATE
   SET codigo_material = EXCLUDED.codigo_material, descricao = EXCLUDED.descricao,
       codigo_unidade_medida = EXCLUDED.codigo_unidade_medida
 WHERE mf.codigo_material IS DISTINCT FROM EXCLUDED.codigo_material)"),
                               Com({{QStringLiteral("fornecedor"), m_imp.Parte().codigoFornecedor.valor()}},
                                   j.Valores("l", kColunas0)));
}

// The supplier's units of each material with their factors; a material's default unit keeps its own,
// and a factor already remembered is not written again.
void GravacaoItensXml::gravaConversoes() {
    using namespace gravacao_itens;
    LinhasArrays j;
    for (const Linha& l : m_linhas) {
        // Upper case makes "cx" and "CX" one unit, both for the duplicates within the grid and for
        // the match with the table.
        const QString u = l.unidadeMedida.toUpper();
        if (u.isEmpty() || db::IsNull(l.material))
            continue;
        j.Linha();
        j("material", l.material)("unidade", u)("fator", l.fator);
    }
    if (j.Linhas() == 0)
        return;
    // The key is the pair of material and unit. If rows 2 and 5 give material 10 the unit CX with
    // the factors 12 and 24, then 24 is sent. The condition on the update repeats the first test
    // because ON CONFLICT can meet a row that another transaction added after this statement's
    // view of the table was taken.
    xelpa::ExecutaSqlPreparada(QStringLiteral(R"(
INSERT INTO xelpa_mat.conversao_unidade AS c (codigo_material, unidade_medida_conversao, fator_conversao, unidade_default)
SELECT y.material, y.unidade, y.fator, 0
  FROM (SELECT DISTINCT ON (l.material, l.unidade) l.material, l.unidade, l.fator
          FROM )") + j.De("l", kColunas1) +
                                   QStringLiteral(R"(
         ORDER BY l.material, l.unidade, l.n DESC) y
 -- a default unit, or a factor already remembered, is left as it is, untouched
 WHERE NOT EXISTS (SELECT 1 FROM xelpa_mat.conversao_unidade a
                    WHERE a.codigo_material = y.material AND a.unidade_medida_conversao = y.unidade
                      AND (a.unidade_default = 1 OR a.fator_conversao IS NOT DISTINCT FROM y.fator))
ON CONFLICT (codigo_material, unidade_medida_conversao) DO UPDATE SET fator_conversao = EXCLUDED.fator_conversao
 WHERE c.unidade_default IS DISTINCT FROM 1 AND c.fator_conversao IS DISTINCT FROM EXCLUDED.fator_conversao)"),
                               j.Valores("l", kColunas1));
}

// The category's remembered CFOP and situations of every row not ticked "Agrupar Qtde*", keyed by the
// supplier's code in the normal form the item mapping looks it up by; a code remembered before takes
// the new own code.
void GravacaoItensXml::gravaDepara() {
    using namespace gravacao_itens;
    // The COFINS situation the mapping looked the row up by (the grid's column shows the PIS one).
    std::map<int, QString> cofinsDoDocumento;
    // The same situations by place in the document, for a grid that does not carry the item
    // numbers.
    std::vector<QString> cofinsPorPosicao;
    // Without an NF-e both lists stay empty, and each row falls back to the COFINS situation shown
    // in the grid.
    if (m_nfe)
        for (const ItemXml& item : m_imp.ItensLidos()) {
            cofinsDoDocumento[item.nItem] = item.cofins.cst;
            cofinsPorPosicao.push_back(item.cofins.cst);
        }
    LinhasArrays j;
    // A generation's grid without the item numbers has rows of the document's own order.
    struct Codigos {
        QVariant cfopDe, cfopPara;
        QString icmsDe, icmsPara, ipiDe, ipiPara, pisDe, pisPara;
    };
    std::vector<Codigos> linhas;
    int linha = 0;
    for (const Linha& l : m_linhas) {
        // Counted before the ticked rows are skipped, so that the number stays the row's place in
        // the document. If row 1 is ticked, row 2 still takes the second item's situation.
        ++linha;
        if (l.agrupar)
            continue;
        // Unset means that no item was found for the row, and the grid's value is used. An item
        // that was found with an empty situation counts as found, and its empty value is the one
        // used.
        std::optional<QString> doDocumento;
        if (m_comIdItem) {
            if (const auto doc = cofinsDoDocumento.find(l.idItem); doc != cofinsDoDocumento.end())
                doDocumento = doc->second;
        } else if (size_t(linha) <= cofinsPorPosicao.size()) {
            doDocumento = cofinsPorPosicao[size_t(linha) - 1];
        }
        // The values follow the field order of Codigos. The document's side is brought to the form
        // used as key in the lookup; on the own side, the ICMS and COFINS situations are taken as
        // the row has them.
        linhas.push_back({CfopDepara(l.cfopDe), CodigoDoTexto(l.cfopPara), SituacaoIcmsDepara(l.icmsDe),
                          l.icmsPara, SituacaoIpiDepara(l.ipiDe), SituacaoIpiParaDepara(l.ipiPara),
                          SituacaoPisCofinsDepara(doDocumento ? SituacaoDe(*doDocumento) : l.cofinsDe),
                          l.cofinsPara});
    }
    // What the mapping found remembered for the category, each code's own code as read: a row that
    // still holds it writes nothing for that table (another import may have changed it meanwhile).
    const RespostaDepara* lido = m_imp.DeparaLido(m_imp.FSeqCategoriaEntrada());
    // Tells whether a code was read as remembered with exactly this own code. It suits the ICMS
    // answer, whose values are plain texts; the other three need a conversion or a member first
    // and have their own tests.
    const auto mantido = [](const auto& lidos, const auto& de, const auto& para) {
        const auto it = lidos.find(de);
        return it != lidos.end() && it->second == para;
    };
    // The map's keys are integers, so the caller checks first that the document's CFOP is set; a
    // Null would otherwise be looked up as 0.
    const auto cfopMantido = [&](const Codigos& c) {
        if (!lido)
            return false;
        const auto it = lido->cfops.find(c.cfopDe.toLongLong());
        return it != lido->cfops.end() && MesmoCodigo(CodigoDoTexto(it->second), c.cfopPara);
    };
    // The IPI code is read back as the register's situation and written padded to three characters.
    const auto ipiMantido = [&](const Codigos& c) {
        if (!lido)
            return false;
        const auto it = lido->ipi.find(c.ipiDe);
        return it != lido->ipi.end() && SituacaoIpiParaDepara(it->second) == c.ipiPara;
    };
    // The remembered entry is a record here, and its `para` member is what gets compared.
    const auto pisMantido = [&](const Codigos& c) {
        if (!lido)
            return false;
        const auto it = lido->pisCofins.find(c.pisDe);
        return it != lido->pisCofins.end() && it->second.para == c.pisPara;
    };
    // Only the rows that decide a code of some table are sent: per table and code, the last row that
    // gives it a new code (most rows of an invoice repeat the same few codes).
    std::vector<bool> decide(linhas.size(), false);
    // A working copy in which own codes that have not changed are emptied. An emptied code becomes
    // Null in the row and is passed over by that table's filter, while the same row can still be
    // sent for another table: a kept CFOP beside a changed ICMS situation goes out as a Null
    // cfop_para and a filled icms_para.
    std::vector<Codigos> enviados = linhas;
    {
        auto chave = [](const QVariant& v) {
            return db::IsNull(v) ? QString() : v.toString();
        };
        // One map per table, from the document's code to the index of the last row that changes
        // it. A later row overwrites an earlier one, the same choice the statement makes with n
        // DESC.
        std::map<QString, size_t> cfop, icms, ipi, pis;
        for (size_t i = 0; i < linhas.size(); ++i) {
            Codigos& c = enviados[i];
            // These conditions mirror the statement's filters and must change with them: CFOP and
            // PIS/COFINS need both sides set, while ICMS and IPI need the own code alone.
            if (!db::IsNull(c.cfopDe) && !db::IsNull(c.cfopPara) && cfopMantido(c))
                c.cfopPara = QVariant();
            if (!c.icmsPara.isEmpty() && lido && mantido(lido->icms, c.icmsDe, c.icmsPara))
                c.icmsPara.clear();
            if (!c.ipiPara.isEmpty() && ipiMantido(c))
                c.ipiPara.clear();
            if (!c.pisDe.isEmpty() && !c.pisPara.isEmpty() && pisMantido(c))
                c.pisPara.clear();
            if (!db::IsNull(c.cfopDe) && !db::IsNull(c.cfopPara))
                cfop[chave(c.cfopDe)] = i;
            if (!c.icmsPara.isEmpty())
                icms[c.icmsDe.isEmpty() ? QString() : c.icmsDe] = i;
            if (!c.ipiPara.isEmpty())
                ipi[c.ipiDe.isEmpty() ? QString() : c.ipiDe] = i;
            if (!c.pisDe.isEmpty() && !c.pisPara.isEmpty())
                pis[c.pisDe] = i;
        }
        // A row that decides codes in several tables is marked once and sent once. Forty rows
        // repeating one new set of codes come down to a single row, the last.
        for (const auto* m : {&cfop, &icms, &ipi, &pis})
            for (const auto& [codigo, i] : *m)
                decide[i] = true;
    }
    // The rows keep their order, so n still rises with the grid. A sent row may carry a code that
    // a later row overrules in another table; that later row is marked too and has the higher n,
    // so it still wins there.
    for (size_t i = 0; i < enviados.size(); ++i) {
        if (!decide[i])
            continue;
        const Codigos& c = enviados[i];
        j.Linha();
        j("cfop_de", c.cfopDe)("cfop_para", c.cfopPara)("icms_de", c.icmsDe)("icms_para", c.icmsPara)(
            "ipi_de", c.ipiDe)("ipi_para", c.ipiPara)("pis_de", c.pisDe)("pis_para", c.pisPara);
    }
    // When everything is remembered already, no statement is run. Otherwise the first three tables
    // are written by WITH items, which PostgreSQL carries out to the end although the main INSERT
    // never reads their result.
    if (j.Linhas() == 0)
        return;
    // One statement: each table's rows, the last row of a code deciding.
    xelpa::ExecutaSqlPreparada(
        QStringLiteral(R"(
WITH l AS (SELECT * FROM )") +
            j.De("x", kColunas2) + QStringLiteral(R"(),
cfop AS (
  INSERT INTO xelpa_mat.depara_natureza_operacao AS d
    (id_depara_natureza_operacao, sequencial_categoria_entrada, codigo_natureza_operacao_de,
     codigo_natureza_operacao_para)
  SELECT nextval('xelpa_mat.sq_depara_natureza_operacao'), :categoria, y.de, y.para
    FROM (SELECT DISTINCT ON (cfop_de) cfop_de AS de, cfop_para AS para FROM l
           WHERE cfop_de IS NOT NULL AND cfop_para IS NOT NULL ORDER BY cfop_de, n DESC) y
  ON CONFLICT (sequencial_categoria_entrada, codigo_natureza_operacao_de)
     DO UPDATE SET codigo_natureza_operacao_para = EXCLUDED.codigo_natureza_operacao_para),
icms AS (
  INSERT INTO xelpa_mat.depara_situacao_tributaria AS d
    (id_depara_st, sequencial_categoria_entrada, codigo_st_de, codigo_st_para)
  SELECT nextval('xelpa_mat.sq_depara_situacao_tributaria'), :categoria, y.de, y.para
    FROM (SELECT DISTINCT ON (icms_de) icms_de AS de, icms_para AS para FROM l
           WHERE icms_para IS NOT NULL ORDER BY icms_de, n DESC) y
  ON CONFLICT (sequencial_categoria_entrada, codigo_st_de) DO UPDATE SET codigo_st_para = EXCLUDED.codigo_st_para),
ipi AS (
  INSERT INTO xelpa_mat.depara_situacao_tributaria_ipi AS d
    (id_depara_st_ipi, sequencial_categoria_entrada, codigo_situacao_ipi_de, codigo_situacao_ipi_para)
  SELECT nextval('xelpa_mat.sq_depara_st_ipi'), :categoria, y.de, y.para
    FROM (SELECT DISTINCT ON (ipi_de) ipi_de AS de, ipi_para AS para FROM l
           WHERE ipi_para IS NOT NULL ORDER BY ipi_de, n DESC) y
  ON CONFLICT (sequencial_categoria_entrada, codigo_situacao_ipi_de)
     DO UPDATE SET codigo_situacao_ipi_para = EXCLUDED.codigo_situacao_ipi_para)
INSERT INTO xelpa_mat.depara_st_pis_cofins AS d
  (id_depara_st_pis_cofins, sequencial_categoria_entrada, codigo_st_pis_cofins_de, codigo_st_pis_cofins_para)
SELECT nextval('xelpa_mat.sq_depara_st_pis_cofins'), :categoria, y.de, y.para
  FROM (SELECT DISTINCT ON (pis_de) pis_de AS de, pis_para AS para FROM l
         WHERE pis_de IS NOT NULL AND pis_para IS NOT NULL ORDER BY pis_de, n DESC) y
ON CONFLICT (sequencial_categoria_entrada, codigo_st_pis_cofins_de)
   DO UPDATE SET codigo_st_pis_cofins_para = EXCLUDED.codigo_st_pis_cofins_para)"),
        Com({{QStringLiteral("categoria"), ChaveComoNumero(m_imp.FSeqCategoriaEntrada())}},
            j.Valores("x", kColunas2)));
}

// One ITEM_ENTRADA row per item, in one statement.
void GravacaoItensXml::gravaItens(core::Chave nota) {
    using namespace gravacao_itens;
    if (m_itens.empty())
        return;
    // Automatic tax decides the release flags below: the ICMS, IPI and ISS flags are 0 with it and
    // 1 without it.
    const bool automatico = impostoAutomatico();
    LinhasArrays j;
    for (const ItemGravacao& i : m_itens) {
        // Without a converted quantity the quantities taken from it are written as zero, unless
        // the rule lets them through. For an item with quantity 6 and no conversion, the rule
        // decides whether quantidade_conversao is 6 or 0; quantidade is 0 either way.
        const bool convertida = i.quantidadeConvertida > Decimal() || m_regras.quantidadeSemConversao;
        const Decimal liquido = i.valor - i.desconto;
        j.Linha();
        j("material", i.material);
        j("almoxarifado", i.almoxarifado);
        j("unidade", i.unidadeMaterial);
        j("unidade_entrada", i.unidadeEstoque);
        j("quantidade", convertida ? i.quantidadeConvertida : Decimal());
        // A quantity set here by the item wins, with or without a conversion.
        j("quantidade_und", i.quantidadeUnd ? *i.quantidadeUnd
                            : convertida    ? i.quantidadeConvertida
                                            : Decimal());
        // Holds the quantity from before the conversion, while `quantidade` holds the converted
        // one.
        j("quantidade_conversao", convertida ? i.quantidade : Decimal());
        // The quantity itself is tested, not `convertida`, which the rule can make true with a
        // quantity of zero and so let a division by zero through. The dividend is the value before
        // the discount: 120 over 12 converted units gives 10. Without a converted quantity the
        // whole value stands as the unit value.
        j("valor_unitario", i.quantidadeConvertida > Decimal()
                                ? Decimal::Div(i.valor, i.quantidadeConvertida, 10, RoundingMode::HalfEven)
                                : i.valor);
        j("valor_unitario_item", i.unitario);
        j("valor_mercadoria", liquido);
        // For a value of 100, a discount of 10 and an IPI of 5, the total is 95 under the rule and
        // 90 without it; valor_mercadoria is 90 in both cases.
        j("valor_total", m_regras.ipiNoValorTotal && i.valorIpi > Decimal() ? liquido + i.valorIpi : liquido);
        j("desconto", i.desconto);
        j("despesas", i.despesas);
        j("frete", i.frete);
        j("aplicacao_direta", i.aplicacaoDireta);
        j("qtde_caixa", i.qtdeCxPc);
        j("cfop", CodigoDoTexto(i.cfopPara));
        j("icms_para", i.icmsPara);
        j("ipi_para", i.ipiPara);
        // The COFINS situation fills both the PIS and the COFINS column of the item.
        j("pis_para", i.cofinsPara);
        j("ipi", i.aliquotaIpi);
        // Zero when the rule is on and the item credits IPI; in the other cases the IPI value is
        // kept. The document's own figure goes to valor_ipi_nfe regardless of the rule.
        j("valor_ipi", !m_regras.ipiSoSemCredito || i.creditaIpi == 0 ? i.valorIpi : Decimal());
        j("credita_ipi", i.creditaIpi);
        j("aliquota_ipi_nfe", i.aliquotaIpiNfe);
        j("base_ipi", i.baseCalculoIpi);
        j("valor_ipi_nfe", i.valorIpiNfe);
        j("icms", i.icms);
        j("aliquota_icms_nfe", i.aliquotaIcmsNfe);
        j("valor_icms_nfe", i.valorIcmsNfe);
        j("credita_icms", i.creditaIcms);
        j("credita_icms_st", i.creditaIcmsSt);
        // Written twice by the statement, as the ICMS reduction and as the reduction of the ICMS
        // ST.
        j("reducao", i.reducaoIcms);
        j("base_icms", i.baseCalculoIcms);
        j("base_icms_st", i.baseIcmsSt);
        j("aliquota_icms_st", i.aliquotaIcmsSt);
        j("valor_icms_st", i.valorIcmsSt);
        j("credita_pis", i.creditaPis);
        j("credita_cofins", i.creditaCofins);
        j("aliquota_pis", i.aliquotaPisNfe);
        j("aliquota_cofins", i.aliquotaCofinsNfe);
        j("valor_pis", i.valorPisNfe);
        j("valor_cofins", i.valorCofinsNfe);
        j("base_pis", i.baseCalculoPis);
        j("base_cofins", i.baseCalculoCofins);
        j("base_st_ret", i.baseStRetido);
        j("aliquota_st_ret", i.aliquotaStRetido);
        j("reducao_st_ret", i.reducaoStRetido);
        j("formato_st_ret", i.formatoSt);
        j("valor_st_ret", i.valorStRetido);
        // A key of 0 stands for no outgoing invoice and is written as Null, so that the row does
        // not refer to an invoice numbered 0.
        j("nota_saida", db::IsNull(i.notaSaida) || i.notaSaida.toLongLong() == 0 ? QVariant() : i.notaSaida);
        j("id_icms", i.idIcms);
        j("id_ipi", i.idIpi);
        j("id_pis", i.idPisCofins);
    }
    // The columns and the selected values are matched by position alone, so a new column needs its
    // value at the same place, which is easy to miss among the run of zeros. The grouped
    // subqueries give at most one row per CFOP, so joining them cannot double an item; a CFOP they
    // do not know leaves Null. PIS and COFINS have a release flag of their own: 1 when the rule
    // releases them outright, or when it follows the automatic tax and that is off.
    xelpa::ExecutaSqlPreparada(
        QStringLiteral(R"(
INSERT INTO xelpa_mat.item_entrada
  (sequencial_item_entrada, sequencial_nota_entrada, codigo_material, codigo_almoxarifado, codigo_unidade_medida,
   unidade_entrada, quantidade, quantidade_und, quantidade_conversao, valor_unitario, valor_unitario_item,
   valor_mercadoria, valor_total, valor_desconto_item, despesas_acessorias, valor_frete, aplicacao_direta,
   quantidade_caixa, codigo_natureza_operacao, codigo_situacao_tributaria, situacao_tributaria_icms,
   situacao_tributaria_ipi, situacao_tributaria_pis, situacao_tributaria_cofins, ipi, valor_ipi, credita_ipi,
   aliquota_ipi_nfe, base_calculo_ipi, valor_ipi_nfe, icms, aliquota_icms_nfe, valor_icms_nfe, credita_icms,
   credita_icms_st, reducao_icms, aliquota_reducao_icms_st, base_calculo_icms, base_calculo_icms_st, aliquota_icms_st,
   valor_icms_st, credita_pis, credita_cofins, aliquota_pis, aliquota_cofins, aliquota_percentual_pis,
   aliquota_percentual_cofins, valor_pis_nfe, valor_cofins_nfe, base_calculo_pis, base_calculo_cofins,
   base_calculo_icms_st_retido, aliquota_icms_st_retido, aliquota_red_icms_st_retido, formato_icms_st_retido,
   valor_icms_st_retido, sequencial_nota_saida, liberado_valor_icms_nfe, liberado_valor_ipi_nfe, liberado_valor_iss,
   id_parametro_imp_ent_icms, id_parametro_imp_ent_ipi, id_parametro_imp_ent_piscofins, codigo_tipo_credito,
   codigo_base_credito, destaca_ipi_base_calculo_icms, percentual_desconto, percentual_acrescimo, valor_desconto,
   valor_acrescimo, percentual_desconto_item, desconto_nota, acrescimo_nota, credito_presumido_pis_cofins,
   base_calculo_iss, aliquota_iss, valor_iss, tributacao_alterada_manual, numero_parcela_ciap_bem,
   valor_original_ciap_bem, despesas_aduaneiras, base_calculo_importacao, valor_imposto_importacao, iof,
   liberado_valor_pis_nfe, liberado_valor_cofins_nfe)
SELECT nextval('xelpa_mat.sq_item_entrada'), :nota, x.material, x.almoxarifado, x.unidade, x.unidade_entrada,
       x.quantidade, x.quantidade_und, x.quantidade_conversao, x.valor_unitario, x.valor_unitario_item, x.valor_mercadoria,
       x.valor_total, x.desconto, x.despesas, x.frete, x.aplicacao_direta, x.qtde_caixa, x.cfop, x.icms_para,
       CASE WHEN :icms_nas_duas = 1 THEN x.icms_para END, x.ipi_para, x.pis_para, x.pis_para, x.ipi, x.valor_ipi, x.credita_ipi, x.aliquota_ipi_nfe, x.base_ipi,
       x.valor_ipi_nfe, x.icms, x.aliquota_icms_nfe, x.valor_icms_nfe, x.credita_icms, x.credita_icms_st, x.reducao,
       x.reducao, x.base_icms, x.base_icms_st, x.aliquota_icms_st, x.valor_icms_st, x.credita_pis, x.credita_cofins,
       x.aliquota_pis, x.aliquota_cofins, x.aliquota_pis, x.aliquota_cofins, x.valor_pis, x.valor_cofins, x.base_pis,
       x.base_cofins, x.base_st_ret, x.aliquota_st_ret, x.reducao_st_ret, x.formato_st_ret, x.valor_st_ret,
       x.nota_saida, :liberado, :liberado, :liberado, x.id_icms, x.id_ipi, x.id_pis,
       t.tipo, b.base, CASE WHEN :destaca_do_material = 1 THEN v.destaca_ipi_base_calculo_icms ELSE 0 END,
       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, :liberado_pis, :liberado_pis
  FROM )") + j.De("x", kColunas3) +
            QStringLiteral(R"(
  -- the CFOP's credit type and base, the material's IPI-in-the-ICMS-base flag
  LEFT JOIN (SELECT codigo_natureza_operacao, min(codigo_tipo_credito) AS tipo FROM xelpa_fis.tipo_credito_cfop
              GROUP BY codigo_natureza_operacao) t ON t.codigo_natureza_operacao = x.cfop
  LEFT JOIN (SELECT codigo_natureza_operacao, min(codigo_base_credito) AS base FROM xelpa_fis.base_credito_cfop
              GROUP BY codigo_natureza_operacao) b ON b.codigo_natureza_operacao = x.cfop
  LEFT JOIN xelpa_mat.v_material v ON v.codigo_material = x.material
 ORDER BY x.n)"),
        Com({{QStringLiteral("nota"), nota.valor()},
             {QStringLiteral("liberado"), automatico ? 0 : 1},
             {QStringLiteral("icms_nas_duas"), m_regras.situacaoIcmsNasDuasColunas ? 1 : 0},
             {QStringLiteral("destaca_do_material"), m_regras.destacaIpiDoMaterial ? 1 : 0},
             {QStringLiteral("liberado_pis"),
              m_regras.pisCofinsLiberados || (m_regras.pisCofinsPeloAutomatico && !automatico) ? 1 : 0}},
            j.Valores("x", kColunas3)));
}

// Rule T: a CT-e's freight item remembered for the category (by the grid's description, where the
// category has none for it yet); the next CT-e of the category maps its item by it. The newest
// importer remembers the first row with the first item; the older generations every row with its
// own item.
void GravacaoItensXml::gravaParametroCte() {
    using namespace gravacao_itens;
    // An NF-e has no freight item to remember, and without items there is nothing to copy from.
    if (m_nfe || m_itens.empty())
        return;
    LinhasArrays j;
    // The description is put in upper case because the statement compares it with the upper case
    // of the stored one. The situations and rates come from the item, whichever row the
    // description is from.
    auto linha = [&j](const QString& descricao, const ItemGravacao& i, const QVariant& unidade) {
        j.Linha();
        j("descricao", descricao.toUpper())("material", i.material)("unidade", unidade)(
            "cst_icms", i.icmsPara)("aliquota_icms", i.aliquotaIcmsNfe)("cst_ipi", i.ipiPara)(
            "aliquota_ipi", i.aliquotaIpiNfe)("cst_pis_cofins", i.cofinsPara)(
            "aliquota_pis", i.aliquotaPisNfe)("aliquota_cofins", i.aliquotaCofinsNfe);
    };
    if (m_regras.parametroCtePorItem) {
        // Each item by the description of its first row; an item without unit leaves it Null.
        for (const ItemGravacao& i : m_itens)
            linha(i.descricaoDe, i, i.unidadeMaterial.isEmpty() ? QVariant() : QVariant(i.unidadeMaterial));
    } else {
        // emplace keeps the first item of a material when several share it. The pointers stay
        // valid because m_itens is not changed while they are in use.
        std::map<QString, const ItemGravacao*> itemDoMaterial;
        for (const ItemGravacao& i : m_itens)
            itemDoMaterial.emplace(Chave(i.material), &i);
        for (const Linha& l : m_linhas) {
            const ItemGravacao* i = &m_itens.front();
            // With the rule on, a row is matched to its item by material, and a row whose material
            // has no item is left out. With it off, the first item serves and the loop ends after
            // one row.
            if (m_regras.parametroCtePorLinha) {
                const auto it = itemDoMaterial.find(Chave(l.material));
                if (it == itemDoMaterial.end())
                    continue;
                i = it->second;
            }
            linha(l.produtoDescricao, *i, i->unidadeMaterial);
            if (!m_regras.parametroCtePorLinha)
                break;
        }
    }
    if (j.Linhas() == 0)
        return;
    static const char* const kColunasCte = "n integer, descricao varchar, material numeric, unidade varchar, "
                                           "cst_icms varchar, aliquota_icms numeric, "
                                           "cst_ipi varchar, aliquota_ipi numeric, cst_pis_cofins varchar, "
                                           "aliquota_pis numeric, aliquota_cofins "
                                           "numeric";
    // Of several rows with one description the first is kept, unlike the remembered codes above,
    // where the last one wins. A description already stored for the category is not updated, so
    // the values remembered first stay.
    xelpa::ExecutaSqlPreparada(
        QStringLiteral(R"(
INSERT INTO xelpa_mat.parametro_import_xml_cte
  (id_parametro_import_xml_cte, sequencial_categoria_entrada, material_descricao_de, codigo_material, unidade_medida,
   cst_icms, aliquota_icms, cst_ipi, aliquota_ipi, cst_pis_cofins, aliquota_pis, aliquota_cofins)
SELECT nextval('xelpa_mat.sq_parametro_import_xml_cte'), CAST(:categoria AS numeric), y.descricao, y.material,
       y.unidade, y.cst_icms, y.aliquota_icms, y.cst_ipi, y.aliquota_ipi, y.cst_pis_cofins, y.aliquota_pis,
       y.aliquota_cofins
  FROM (SELECT DISTINCT ON (x.descricao) x.* FROM )") +
            j.De("x", kColunasCte) + QStringLiteral(R"(
         ORDER BY x.descricao, x.n) y
 WHERE NOT EXISTS (SELECT 1 FROM xelpa_mat.parametro_import_xml_cte p
                    WHERE p.sequencial_categoria_entrada = CAST(:categoria AS numeric)
                      AND upper(p.material_descricao_de) = y.descricao)
 ORDER BY y.n)"),
        Com({{QStringLiteral("categoria"), ChaveComoNumero(m_imp.FSeqCategoriaEntrada())}},
            j.Valores("x", kColunasCte)));
}

// The cost rows of the items, one per distribution row; a row without warehouse takes its item's.
void GravacaoItensXml::gravaCustos(core::Chave nota) {
    using namespace gravacao_itens;
    // Stays null when the rule does not take the importer's own distribution; the rows of m_custos
    // are then the sole source.
    db::MemDataSet* distribuicao = m_regras.distribuicaoDoImportador ? &m_imp.RxMDistribuicaoCusto : nullptr;
    if ((!distribuicao || distribuicao->IsEmpty()) && m_custos.empty())
        return;
    // The first item of a material gives the warehouse when the material was split into several
    // items.
    std::map<QString, QVariant> almoxarifadoDoItem;
    for (const ItemGravacao& i : m_itens)
        almoxarifadoDoItem.emplace(Chave(i.material), i.almoxarifado);
    LinhasArrays j;
    // The prepared costs come first and the importer's rows follow. The two sources are added
    // together, not one instead of the other.
    for (const CustoGravacao& c : m_custos) {
        j.Linha();
        j("material", c.material)("almoxarifado",
                                  c.almoxarifado)("objeto", c.objeto)("empenho", c.empenho)("valor", c.valor);
    }
    if (distribuicao) {
        db::MemDataSet& c = *distribuicao;
        // Takes the filter off, so that rows hidden from view are written too. It is not put back
        // afterwards.
        c.SetFiltered(false);
        // The fields are looked up once and then read the current record as the loop moves on.
        db::Field &material = c.FieldByName(QStringLiteral("ProdutoPara")),
                  &almoxarifado = c.FieldByName(QStringLiteral("CodigoAlmoxarifado")),
                  &objeto = c.FieldByName(QStringLiteral("CodigoObjetoCusto")),
                  &conta = c.FieldByName(QStringLiteral("CodigoContaContabil")),
                  &valor = c.FieldByName(QStringLiteral("Valor"));
        for (c.First(); !c.Eof(); c.Next()) {
            const QVariant m = CodigoDoTexto(material.AsString());
            QVariant a = almoxarifado.Value();
            // Null and 0 both mean that no warehouse was chosen. The material's item is tried
            // next, and if there is none, or its warehouse is Null, m_ultimoAlmoxarifado is taken.
            if (db::IsNull(a) || a.toLongLong() == 0) {
                const auto it = almoxarifadoDoItem.find(Chave(m));
                a = it != almoxarifadoDoItem.end() && !db::IsNull(it->second) ? it->second
                                                                              : m_ultimoAlmoxarifado;
            }
            j.Linha();
            // The dataset's CodigoContaContabil goes out as "empenho" and ends up in
            // codigo_empenho.
            j("material", m)("almoxarifado", a)("objeto", NumeroOuNulo(objeto))("empenho", conta.Value())(
                "valor", Dec(valor));
        }
    }
    // Unlike the remembered codes, cost rows are not merged: two rows for the same material and
    // cost object become two rows in the table.
    xelpa::ExecutaSqlPreparada(QStringLiteral(R"(
INSERT INTO xelpa_mat.objeto_custo_item_entrada
  (id_objeto_custo_item_entrada, codigo_material, codigo_almoxarifado, sequencial_nota_entrada, codigo_objeto_custo,
   codigo_empenho, valor)
SELECT nextval('xelpa_mat.sq_objeto_custo_item_entrada'), x.material, x.almoxarifado, :nota, x.objeto, x.empenho,
       x.valor
  FROM )") + j.De("x", kColunas4) + QStringLiteral(R"(
 ORDER BY x.n)"),
                               Com({{QStringLiteral("nota"), nota.valor()}}, j.Valores("x", kColunas4)));
}

// The listed purchase orders delivered by the invoice; before the configured start of the orders'
// write-off at the close, the orders are updated at once.
void GravacaoItensXml::gravaOrdensCompra(core::Chave nota) {
    using namespace gravacao_itens;
    if (!m_imp.TemOrdens())
        return;
    // These parameters belong to the condition that CondicaoOrdemListada puts into the statement,
    // so the invoice's key is added to them and does not replace them. Orders are matched by the
    // text year, slash, number.
    QVariantMap v = m_imp.ValorChaveOrdens();
    v.insert(QStringLiteral("nota"), nota.valor());
    // An order already recorded as delivered by this invoice is passed over and not counted.
    const qint64 entregues = xelpa::ExecutaSql(
        QStringLiteral(
            "INSERT INTO xelpa_mat.ordem_compra_entregue (sequencial_nota_entrada, ano_ordem_compra, "
            "numero_ordem_compra) SELECT :nota, oc.ano_ordem_compra, oc.numero_ordem_compra "
            "FROM xelpa_mat.ordem_compra oc WHERE %1 ON CONFLICT DO NOTHING")
            .arg(CondicaoOrdemListada(
                QStringLiteral("(oc.ano_ordem_compra::text || '/' || oc.numero_ordem_compra::text)"))),
        v);
    // With no new delivery the orders are not updated again.
    if (entregues == 0)
        return;
    // The WHERE decides whether the function is called at all. A Null start means it is called
    // whatever the date; otherwise the entry date must be earlier than the start. An invalid entry
    // date is sent as Null, which makes the comparison fail, so that a Null start alone still
    // allows the call.
    xelpa::ExecutaSqlPreparada(
        QStringLiteral(
            "SELECT xelpa_mat_pkg_nota_entrada.atualizaordemcompra(:nota) FROM xelpa.config_xelpa c "
            "WHERE c.inicio_baixa_oc_fechamento IS NULL OR CAST(:data AS timestamp) < "
            "c.inicio_baixa_oc_fechamento"),
        {{QStringLiteral("nota"), nota.valor()},
         {QStringLiteral("data"), m_dataEntrada.isValid() ? QVariant(m_dataEntrada) : QVariant()}});
}

// The payables in due-date order, numbered "document-position": new ones written, the advance titles
// taken into the invoice; then each title's cost from the invoice and, for those marked approved,
// the approval inside the replication mode.
void GravacaoItensXml::gravaTitulos(core::Chave nota) {
    using namespace gravacao_itens;
    if (m_titulos.empty())
        return;
    // m_titulos holds record numbers of this dataset, and their order gives the titles their
    // positions. Reading a title takes a SetRecNo first, for eAdiantamento as well, since it looks
    // at the current record.
    db::MemDataSet& t = m_imp.RxMTitulos;
    const QVariant chaveNota = nota.valor();
    std::vector<QVariant> adiantamentos, aprovados, todos;
    std::vector<int> novos; // positions (from 1) of the new payables
    // The advance titles taken into the invoice (the newest importer's alone).
    const db::Field* adiantamento = t.FindField(QStringLiteral("Adiantamento"));
    // A dataset without the column has no advances, and every title counts as new.
    auto eAdiantamento = [adiantamento] {
        return adiantamento && !adiantamento->IsNull() && adiantamento->AsInteger() == 1;
    };
    // A first pass to sort the titles, so that the advances can be checked and the keys for the
    // new ones drawn before any payable is inserted.
    for (size_t p = 0; p < m_titulos.size(); ++p) {
        t.SetRecNo(m_titulos[p]);
        if (eAdiantamento())
            adiantamentos.push_back(t.FieldByName(QStringLiteral("SequencialTitulo")).Value());
        else
            novos.push_back(int(p) + 1);
    }
    // The advances exist already, so they are only tied to the invoice. The check comes after the
    // update, and a refusal relies on the caller to undo it.
    if (!adiantamentos.empty()) {
        xelpa::ExecutaSqlPreparada(
            QStringLiteral("UPDATE xelpa_fin.titulo_pagar SET sequencial_nota_entrada = :nota "
                           "WHERE sequencial_titulo_pagar = ANY (CAST(:titulos AS numeric[]))"),
            {{QStringLiteral("nota"), chaveNota}, {QStringLiteral("titulos"), ListaNumeros(adiantamentos)}});
        auto q = xelpa::AbreConsultaPreparada(
            QStringLiteral(
                "SELECT NVL(SUM(VN.VALOR_PAGO), 0) VALOR FROM XELPA_MAT.VENCIMENTOS_NOTA VN, "
                "XELPA_FIN.TITULO_PAGAR TP WHERE VN.SEQUENCIAL_TITULO_PAGAR = TP.SEQUENCIAL_TITULO_PAGAR "
                "AND TP.SEQUENCIAL_TRIBUTACAO_ENTRADA IS NULL AND VN.SEQUENCIAL_NOTA_ENTRADA = "
                ":SEQUENCIAL_NOTA_ENTRADA"),
            {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chaveNota}});
        // Titles that belong to a tax entry are not in this sum. With a total of 100, a sum of 100
        // passes and 100.01 is refused; a total of 0 is refused in either case, by the first
        // message when the sum is 0 too and by the second when it is more.
        const Decimal pago = q->Eof() ? Decimal() : Dec(q->Fields(0));
        if (pago.IsZero() && m_imp.Cabecalho().valorTotal.IsZero())
            throw core::Exception(QStringLiteral(
                "Atenção! Não é possível adicionar título, pois o valor total da nota é igual a zero!"));
        if (pago > m_imp.Cabecalho().valorTotal)
            throw core::Exception(QStringLiteral(
                "Atenção! Não é possível adicionar título, pois a somatória dos títulos é superior "
                "ao valor total da nota!"));
    }

    // The keys are drawn ahead of the insert because the cost call and the approval need them
    // afterwards.
    std::vector<QVariant> chaves;
    if (!novos.empty())
        for (auto q = xelpa::AbreConsultaPreparada(
                 QStringLiteral("SELECT nextval('xelpa_fin.sq_titulo_pagar') FROM generate_series(1, :n)"),
                 {{QStringLiteral("n"), int(novos.size())}});
             !q->Eof(); q->Next())
            chaves.push_back(q->Fields(0).Value());
    LinhasArrays j;
    // Counts the new titles alone. Both passes visit the titles in the same order, so the next key
    // belongs to the next title that is not an advance.
    size_t novo = 0;
    for (size_t p = 0; p < m_titulos.size(); ++p) {
        t.SetRecNo(m_titulos[p]);
        QVariant chave;
        if (eAdiantamento()) {
            chave = t.FieldByName(QStringLiteral("SequencialTitulo")).Value();
        } else {
            chave = chaves.at(novo++);
            j.Linha();
            // The number uses the position among all the titles, advances included. If the second
            // of three titles of invoice 123 is an advance, the new ones are numbered 123-1 and
            // 123-3. The due date is cut to a plain date, the form the row writer knows.
            j("titulo", chave)("fornecedor", t.FieldByName(QStringLiteral("Fornecedor")).Value())(
                "vencimento", QVariant(t.FieldByName(QStringLiteral("DataVencimento")).AsDateTime().date()))(
                "valor", Dec(t.FieldByName(QStringLiteral("Valor"))))(
                "numero", m_imp.Cabecalho().numeroNota + QLatin1Char('-') + QString::number(p + 1));
        }
        // Advances and new titles together, in position order, for the cost call.
        todos.push_back(chave);
        if (t.FieldByName(QStringLiteral("Aprovado")).AsInteger() == 1)
            aprovados.push_back(chave);
    }
    // Skipped when every title is an advance. The entry date is written as the issue date, and the
    // due date fills both the original and the current one. The index is copied from the invoice's
    // own row, so that row must exist by now, or the index stays Null.
    if (j.Linhas() > 0)
        xelpa::ExecutaSqlPreparada(QStringLiteral(R"(
INSERT INTO xelpa_fin.titulo_pagar
  (sequencial_titulo_pagar, codigo_fornecedor, data_emissao, data_vencimento_original, data_vencimento, valor,
   numero_titulo, multa, mora_diaria, desconto, valor_pago, abatimento, despesas, desconto_diario, juros_multa,
   juros_mora, sequencial_especie_titulo, origem, codigo_empresa, codigo_indice, numero_titulo_banco,
   sequencial_nota_entrada, codigo_empresa_local)
SELECT x.titulo, x.fornecedor, CAST(:emissao AS timestamp), x.vencimento, x.vencimento, x.valor, x.numero,
       0, 0, 0, 0, 0, 0, 0, 0, 0,
       (SELECT min(p.sequencial_especie_default) FROM xelpa_mat.parametro_materiais p
         WHERE p.codigo_empresa = :empresa),
       'M', :empresa,
       (SELECT n.codigo_indice FROM xelpa_mat.nota_entrada n WHERE n.sequencial_nota_entrada = :nota), '.', :nota,
       :empresa_local
  FROM )") + j.De("x", kColunas5) + QStringLiteral(R"(
 ORDER BY x.n)"),
                                   Com({{QStringLiteral("emissao"),
                                         m_dataEntrada.isValid() ? QVariant(m_dataEntrada) : QVariant()},
                                        {QStringLiteral("empresa"), ChaveComoNumero(m_imp.CodigoEmpresa)},
                                        {QStringLiteral("empresa_local"), ChaveComoNumero(m_empresaLocal)},
                                        {QStringLiteral("nota"), chaveNota}},
                                       j.Valores("x", kColunas5)));
    // Runs after the insert, because the function is given the keys of the new titles. WITH
    // ORDINALITY numbers the array's elements, so that the calls follow the position order.
    xelpa::ExecutaSqlPreparada(
        QStringLiteral("SELECT xelpa_mat_pkg_nota_entrada_custo.gera_custo_titulo_pagar(:nota, t.k) "
                       "FROM unnest(CAST(:titulos AS numeric[])) WITH ORDINALITY AS t(k, n) ORDER BY t.n"),
        {{QStringLiteral("nota"), chaveNota}, {QStringLiteral("titulos"), ListaNumeros(todos)}});
    if (!aprovados.empty()) {
        // The object lives until the end of this block, so the mode covers the approval alone and
        // ends even if the update throws.
        ModoReplicacao replicacao;
        // The last condition also catches titles whose situation is Null and leaves those already
        // approved unwritten.
        xelpa::ExecutaSqlPreparada(
            QStringLiteral("UPDATE XELPA_FIN.TITULO_PAGAR SET SITUACAO_APROVACAO = 'A' "
                           "WHERE SEQUENCIAL_TITULO_PAGAR = ANY (CAST(:titulos AS numeric[])) "
                           "AND SITUACAO_APROVACAO IS DISTINCT FROM 'A'"),
            {{QStringLiteral("titulos"), ListaNumeros(aprovados)}});
    }
}

} // namespace xml_import
