/*
 * Holds the seed and the builders from which tests make small NF-e and CT-e documents that meet
 * its rows. DetAnterior writes one item, and its text, or several joined, goes to NFeDoEmitente,
 * which wraps it in the layout of the generation asked for. CTeComComponentes starts from a
 * complete CT-e and swaps its service value block. A document finds a supplier or a mapping only
 * if its CNPJ and codes are also in the seed, so the two have to be changed together.
 */
#pragma once
// The older generations' database for the tests on the test database: the company, its suppliers,
// materials, warehouses, units, situations and the category's remembered mappings; and the small
// documents those tests build.

#include "FonteAnteriorTeste.h"

namespace xml_import_teste {

using xml_import::Geracao;

// The seed repeats this number as a literal, in the company row and as the owner of warehouses
// 990201, 990203 and 990204.
constexpr double kEmpresaAnterior = 990031;
// All the seeded mappings and the CT-e parameter row hang on this category. Category 990502 exists
// without any, which gives a test a case where nothing is remembered.
constexpr core::Chave kCategoriaAnterior{990501};
// This is the carriage return alone, so a text joined with it does not equal one joined with a
// line feed or with both.
inline const QChar kCRAnterior(13);

// Supplier code AB-12 stands for material 990101 with supplier 990011 and for 990102 with 990012,
// so a lookup that ignores the supplier shows up. Material 990105 has its default warehouse in
// another company and stock in 990204 and 990203, inserted in that order, the higher first. One CX
// of 990101 is 12 KG, so 2 CX make 24 KG. The depara rows name no columns and rely on the column
// order of their tables.
inline const char* const kSementeAnterior = R"(
insert into xelpa_fis.empresa (codigo_empresa, uf, incidencia_trib_pis_cofins) values (990031, 'PR', 1);
insert into xelpa_mat.natureza_operacao (codigo_natureza_operacao, nome, tipo_natureza, operacao, cst_padrao_ipi) values
  (1101, 'Compra para industrialização', 'DE', 'E', '03'), (1102, 'Compra para comercialização', 'DE', 'E', null),
  (2102, 'Compra para comercialização', 'FE', 'E', null), (2353, 'Aquisição de transporte', 'FE', 'E', null),
  (1353, 'Aquisição de transporte', 'DE', 'E', null);
insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, uf) values
  (990011, 'Frigorifico do Estado', '75277525000178', 'PR'), (990012, 'Frigorifico de Fora', '34128745000152', 'SP'),
  (990013, 'Transportadora', '79569018000169', 'PR'), (990014, 'Tecelagem', '58716523000119', 'PR'),
  (990015, 'Papelaria', '84613439000180', 'PR'), (990016, 'Escolta', '06145774000197', 'PR');
insert into xelpa_fis.situacao_tributaria (codigo_situacao_tributaria, descricao, codigo_tipo_tributacao,
  codigo_tipo_reducao) values ('000', 'Tributada', 1, 0), ('020', 'Com redução', 1, 1), ('040', 'Isenta', 2, 0),
  ('090', 'Outras', 3, 0);
insert into xelpa_fis.situacao_tributaria_ipi (codigo_situacao_ipi, descricao, operacao, codigo_tipo_tributacao) values
  ('00', 'Entrada com crédito', 'E', 1), ('03', 'Entrada não tributada', 'E', 2), ('49', 'Outras entradas', 'E', 3);
insert into xelpa_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao, operacao,
  codigo_tipo_tributacao) values ('50', 'Crédito', 'E', 1), ('70', 'Sem crédito', 'E', 2);
insert into xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) values
  ('KG', 'Quilograma'), ('CX', 'Caixa'), ('UN', 'Unidade');
insert into xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values
  (990201, 'Central', 990031), (990202, 'De outra empresa', 990099), (990203, 'Depósito 3', 990031),
  (990204, 'Depósito 4', 990031);
insert into xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado,
  aplicacao_direta, id_classificacao_fiscal) values
  (990101, 'Carne bovina resfriada', 'KG', 'D', 990201, 0, 7001), (990102, 'Carne suína', 'KG', 'D', 990201, 0, 7002),
  (990103, 'Embalagem bloqueada', 'UN', 'B', 990201, 0, 7003), (990104, 'Frete sobre compras', 'UN', 'D', 990201, 0, 7004),
  (990105, 'Sal grosso', 'KG', 'D', 990202, 1, 7005), (990106, 'Tempero', 'KG', 'D', 990202, 0, 7006);
insert into xelpa_mat.estoque (codigo_almoxarifado, codigo_material) values (990204, 990105), (990203, 990105),
  (990201, 990101);
insert into xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao) values
  (990101, 'CX', 12), (990101, 'KG', 1), (990104, 'UN', 1);
insert into xelpa_mat.categoria_nota_entrada (sequencial_categoria_entrada, descricao) values
  (990501, 'Compra para industrialização'), (990502, 'Compra para revenda');
insert into xelpa_mat.material_fornecedor (sequencial_material_fornecedor, codigo_fornecedor, codigo_material,
  codigo_material_fornecedor) values (990601, 990011, 990101, 'AB-12'), (990602, 990012, 990102, 'AB-12'),
  (990603, 990011, 990103, 'BL-1'), (990604, 990011, 990102, 'CD-34'), (990605, 990014, 990101, '2470BCB90'),
  (990606, 990015, 990102, '7897393543541');
insert into xelpa_mat.depara_natureza_operacao values (990701, 990501, 5102, 1102), (990702, 990501, 6353, 2353),
  (990703, 990501, 5122, 1101), (990704, 990501, 5357, 1353);
insert into xelpa_mat.depara_situacao_tributaria values (990711, 990501, '000', '020'), (990712, 990501, '00', '000');
insert into xelpa_mat.depara_situacao_tributaria_ipi values (990721, 990501, '052', '03'), (990722, 990501, '053', '49');
insert into xelpa_mat.depara_st_pis_cofins values (990731, 990501, '02', '50'), (990732, 990501, '01', '70');
insert into xelpa_mat.parametro_import_xml_cte (id_parametro_import_xml_cte, sequencial_categoria_entrada,
  material_descricao_de, codigo_material, unidade_medida, cst_icms, aliquota_icms, cst_ipi, aliquota_ipi,
  cst_pis_cofins, aliquota_pis, aliquota_cofins) values (990801, 990501, 'FRETE PESO', 990104, 'UN', '090', 0,
  '49', 0, '70', 0, 0);
)";

// An NF-e item: code, CFOP, quantity and unit, the IPI situation and the PIS and COFINS ones.
inline QString DetAnterior(int n, const char* codigo, const char* cfop, const char* qtde, const char* unidade,
                           const char* ipi = "52", const char* pis = "01", const char* cofins = "02") {
    // The amounts are fixed and agree on a base of 35.00: 12% is 4.20, 0.65% is 0.2275 and rounds
    // to 0.23, and 3% is 1.05. They do not follow the quantity; at 10.00 each only 3.5 units give
    // 35.00. The default PIS and COFINS situations differ on purpose of the seed's mappings, 01
    // leading to 70 and 02 to 50, so the result tells which one was used. Arguments go in
    // unescaped and must already be valid XML text.
    return QStringLiteral(
               "<det nItem=\"%1\"><prod><cProd>%2</cProd><xProd>Item %1</xProd><CFOP>%3</CFOP><uCom>%5</uCom>"
               "<qCom>%4</qCom><vUnCom>10.00</vUnCom><vProd>35.00</vProd><vDesc>5.00</vDesc></prod><imposto>"
               "<ICMS><ICMS00><orig>0</orig><CST>00</CST><vBC>35.00</vBC><pICMS>12.00</pICMS><vICMS>4.20</"
               "vICMS>"
               "</ICMS00></ICMS><IPI><IPINT><CST>%6</CST></IPINT></IPI>"
               "<PIS><PISAliq><CST>%7</CST><vBC>35.00</vBC><pPIS>0.65</pPIS><vPIS>0.23</vPIS></PISAliq></PIS>"
               "<COFINS><COFINSAliq><CST>%8</CST><vBC>35.00</vBC><pCOFINS>3.00</pCOFINS><vCOFINS>1.05</"
               "vCOFINS>"
               "</COFINSAliq></COFINS></imposto></det>")
        .arg(n)
        .arg(QLatin1String(codigo), QLatin1String(cfop), QLatin1String(qtde), QLatin1String(unidade),
             QLatin1String(ipi), QLatin1String(pis), QLatin1String(cofins));
}

inline QByteArray NFeDoEmitente(Geracao g, const char* cnpj, const QString& dets) {
    // Any generation other than Primeira gets layout 3.10. Layout 2.00 keeps the issue date in
    // dEmi and 3.10 in dhEmi, so both are written, with the same day, and either reader finds one.
    return NFeAnterior(g == Geracao::Primeira ? QStringLiteral("2.00") : QStringLiteral("3.10"),
                       QStringLiteral("<dEmi>2026-07-02</dEmi><dhEmi>2026-07-02T10:00:00-03:00</dhEmi>"),
                       QStringLiteral("<CNPJ>%1</CNPJ>").arg(QLatin1String(cnpj)), dets);
}

// A CT-e of the generation's layout with the components of its service value (none: only vTPrest).
inline QByteArray CTeComComponentes(Geracao g, const QString& componentes, const char* total = "110.00") {
    // CFOP 5357 is one the seed maps, to 1353 for category 990501.
    QByteArray xml = CTeAnterior(g == Geracao::Primeira ? QStringLiteral("1.04") : QStringLiteral("2.00"),
                                 QStringLiteral("<CFOP>5357</CFOP><toma03><toma>0</toma></toma03>"));
    // This has to equal, byte for byte, the block CTeAnterior writes. If that text changes, the
    // replace below finds nothing and quietly leaves the 150.00 document as it was.
    const QByteArray de =
        "<vPrest><vTPrest>150.00</vTPrest><vRec>150.00</vRec><Comp><xNome>FRETE</xNome><vComp>"
        "150.00</vComp></Comp></vPrest>";
    // The total fills both vTPrest and vRec, while the components are inserted as ready XML.
    // Nothing compares their sum with the total, so a test may let them differ, and an empty text
    // leaves the two totals alone.
    const QByteArray para = QStringLiteral("<vPrest><vTPrest>%1</vTPrest><vRec>%1</vRec>%2</vPrest>")
                                .arg(QLatin1String(total), componentes)
                                .toUtf8();
    xml.replace(de, para);
    return xml;
}

} // namespace xml_import_teste
