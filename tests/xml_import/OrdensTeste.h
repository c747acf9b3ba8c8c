/*
 * Supplies a fixture whose Semente override returns the SQL rows and whose helpers take an
 * ImportadorXml through the load of one sample NF-e. Carrega sets the company and the kind before
 * it calls the importer's load methods, and CarregaComOrdem runs Carrega first and adds an order
 * afterwards. Escolhe replaces the importer's search callback, so it has to be called before the
 * step that searches, and the requests collect in pedidas. Campo and Material work on the
 * importer's in-memory rows and therefore need a load that has already filled them.
 */
#pragma once
// The test database of the purchase orders and the cost distribution of an import: a company and its
// head office, the issuer of the public NF-e sample with a branch and a stranger, materials in
// warehouses of the company and of another, orders of every state, their requisitions and cost
// lines, accounts and cost objects, a referenced inbound invoice and a shipment invoice.

#include "ItensTeste.h"
#include "xml_import/newest/DistribuicaoCustoXml.h"
#include "xml_import/newest/OrdensCompraXml.h"

namespace xml_import_teste {

// The seed writes 990031 out as a literal and does not read this constant, so both must change
// together. With only one changed, Carrega would select a company that owns none of the seeded
// orders.
constexpr double kEmpresaOrdens = 990031;
// Digits 7 to 20 of the access key that begins the name are the issuer's CNPJ, here
// 75277525000178, which is the cgc of supplier 990011 in the seed. Another sample would need a
// supplier row with its own CNPJ before orders of that supplier could belong to its issuer.
inline const char* const kNFeOrdens = "42220575277525000178550030000292481295366801-procNFe.xml";

// The importer is not a member: a test passes its own to each helper, and the list of search
// requests is the only state this class adds.
class ImportacaoComOrdens : public ImportacaoNoBanco {
protected:
    // The rows are not inserted parent first: grupo names account 4101 before empenho holds it,
    // and pagamento_compra names order 2026/2 before ordem_compra does, so the text needs a schema
    // that does not check those links at each insert. The employee's username is session_user,
    // which ties cost objects 7001, 7002 and 7009 to whoever the test connects as. Of these 7009
    // is inactive, while 7003 is active but not the employee's.
    QString Semente() const override {
        // Item 990801 has 10 ordered and 4 received, so 6 remain open. Orders 3 to 9 hold one item
        // each and depart in one point: 3 is fully received, 4 not sent, 5 of company 990030, 6 of
        // supplier 990014, 7 closed by data_baixa, 8 has an unapproved item and 9 is itself
        // unapproved. Items 990802 and 990803 share a material but not an account, in quantities 5
        // and 10. The cost lines of 990811 are 300 and 100, which make up its total of 400; keep
        // such sums equal when changing amounts.
        return QStringLiteral(R"(
insert into xelpa_fis.empresa (codigo_empresa, uf) values (990031, 'PR'), (990030, 'PR'), (990032, 'SC');
insert into xelpa_fis.filial (codigo_empresa, codigo_empresa_filial) values (990030, 990031);
insert into xelpa_mat.fornecedor (codigo_fornecedor, razao_social, cgc, cgc_matriz, uf, id_entidade) values
  (990011, 'Frigorifico da Amostra', '75277525000178', null, 'SC', 990501),
  (990013, 'Filial do Frigorifico', '75277525000259', '75277525000178', 'SC', 990502),
  (990014, 'Fornecedor Estranho', '11222333000181', null, 'PR', 990503);
insert into xelpa_fin.cliente (codigo_cliente, razao_social, id_entidade) values
  (990601, 'Frigorifico da Amostra', 990501), (990602, 'Fornecedor Estranho', 990503);
insert into xelpa_mat.unidade_medida (codigo_unidade_medida, descricao) values
  ('KG', 'Quilograma'), ('CX', 'Caixa'), ('UN', 'Unidade'), ('LT', 'Litro');
insert into xelpa_mat.almoxarifado (codigo_almoxarifado, nome, codigo_empresa) values
  (990201, 'Almoxarifado central', 990031), (990202, 'De outra empresa', 990032), (990203, 'Câmara fria', 990031),
  (990204, 'Manutenção', 990031);
insert into xelpa_mat.grupo (codigo_familia, codigo_grupo, codigo_empenho, permite_todas_contas_consumo) values
  (99, 1, 4101, 0), (99, 2, null, 0), (99, 3, null, 1);
insert into xelpa_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho) values
  (99, 2, 4102), (99, 2, 4103);
insert into xelpa_mat.material (codigo_material, nome, codigo_unidade_medida, situacao, codigo_almoxarifado,
  aplicacao_direta, codigo_familia, codigo_grupo) values
  (990101, 'Carne bovina resfriada', 'KG', 'D', 990201, 0, 99, 1),
  (990102, 'Material bloqueado', 'UN', 'B', 990201, 0, 99, 1),
  (990103, 'Embalagem', 'UN', 'D', 990202, 1, 99, 2),
  (990104, 'Etiqueta', 'UN', 'D', 990202, 0, 99, 2),
  (990105, 'Lubrificante', 'LT', 'D', 990201, 0, 99, 3),
  (990107, 'Filtro de óleo', 'UN', 'D', 990204, 0, 99, 3);
insert into xelpa_mat.conversao_unidade (codigo_material, unidade_medida_conversao, fator_conversao) values
  (990101, 'CX', 12), (990101, 'KG', 1), (990103, 'UN', 1), (990104, 'UN', 1), (990105, 'LT', 1),
  (990107, 'UN', 1), (990102, 'UN', 1);
insert into xelpa_mat.estoque (codigo_almoxarifado, codigo_material, ativo) values
  (990201, 990101, 1), (990203, 990103, 1), (990202, 990103, 1);
insert into xelpa_ger.grupo_empenho (codigo_grupo_empenho, tipo) values (1, 'D'), (2, 'R');
insert into xelpa_ger.empenho (codigo_empenho, descricao, ativo, codigo_grupo_empenho) values
  (4101, 'Material de consumo', 1, 1), (4102, 'Manutenção industrial', 1, 1), (4103, 'Receita', 1, 2),
  (4104, 'Fretes sobre compras', 1, 1), (4105, 'Conta inativa', 0, 1), (4199, 'Sem plano de contas', 1, 1);
insert into xelpa_fis.conta_contabil (codigo_conta_contabil, conta, descricao, codigo_empresa) values
  (880001, '4101', 'Consumo (plano)', 990031), (880002, '4102', 'Manutenção (plano da matriz)', 990030),
  (880004, '4104', 'Fretes (plano)', 990031), (880005, '1301', 'Estoque de carnes', 990031),
  (880006, '1302', 'Estoque de embalagens', 990031), (880007, '4105', 'Inativa (plano)', 990031);
insert into xelpa_mat.grupo_conta_contabil (codigo_empresa, codigo_familia, codigo_grupo, conta_estoque) values
  (990031, 99, 1, 880005), (990031, 99, 2, 880006);
insert into xelpa_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) values
  (7001, 'Abate', 1), (7002, 'Desossa', 1), (7003, 'Expedição', 1), (7009, 'Inativo', 0);
insert into xelpa_rh.funcionario (codigo_funcionario, nome, username) values (990701, 'Usuário do teste', session_user);
insert into xelpa_ger.objeto_custo_funcionario (codigo_objeto_custo, codigo_funcionario) values
  (7001, 990701), (7002, 990701), (7009, 990701);
insert into xelpa_fis.conta_contabil_objeto_custo (codigo_conta_contabil, codigo_objeto_custo) values
  (880001, 7001), (880001, 7003);
insert into xelpa_fin.indice (codigo_indice, descricao) values (1, 'Dólar');
insert into xelpa_fin.indice_valor (codigo_indice, data, valor) values (1, '2026-07-01', 2);
insert into xelpa_mat.condicao_pagamento_compra (id_condicao_pagamento_compra, descricao) values
  (1, '28 dias fora a semana com desconto de dois por cento');
insert into xelpa_mat.cotacao_compra (id_cotacao_compra, ano_processo, numero_processo) values (1, 2026, 10);
insert into xelpa_mat.cotacao_compra_fornecedor (id_cotacao_compra, codigo_fornecedor, id_condicao_pagamento_compra)
  values (1, 990011, 1);
insert into xelpa_mat.forma_pagamento (id_forma_pagamento, dias) values (1, 30), (2, 60);
insert into xelpa_mat.pagamento_compra (ano_ordem_compra, numero_ordem_compra, id_forma_pagamento) values
  (2026, 2, 1), (2026, 2, 2);
insert into xelpa_mat.ordem_compra (ano_ordem_compra, numero_ordem_compra, numero_ordem, codigo_fornecedor,
  codigo_empresa, codigo_empenho, data_emissao, previsao_entrega, enviada, aprovado, data_baixa, direta,
  valor_total, codigo_indice, ano_processo, numero_processo) values
  (2026, 1, 'OC-0001', 990011, 990031, 4101, '2026-06-01', '2026-06-20', 1, 'S', null, 0, 1000, 1, 2026, 10),
  (2026, 2, '2026/2', 990013, 990031, 4102, '2026-06-02', '2026-06-25', 1, 'S', null, 1, 1000, null, null, null),
  (2026, 3, 'OC-0003', 990011, 990031, null, '2026-06-03', null, 1, 'S', null, 0, 10, null, null, null),
  (2026, 4, 'OC-0004', 990011, 990031, null, '2026-06-04', null, 0, 'S', null, 0, 10, null, null, null),
  (2026, 5, 'OC-0005', 990011, 990030, null, '2026-06-05', null, 1, 'S', null, 0, 10, null, null, null),
  (2026, 6, 'OC-0006', 990014, 990031, null, '2026-06-06', null, 1, 'S', null, 0, 10, null, null, null),
  (2026, 7, 'OC-0007', 990011, 990031, null, '2026-06-07', null, 1, 'S', '2026-06-30', 0, 10, null, null, null),
  (2026, 8, 'OC-0008', 990011, 990031, null, '2026-06-08', null, 1, 'S', null, 0, 10, null, null, null),
  (2026, 9, 'OC-0009', 990011, 990031, null, '2026-06-09', null, 1, 'N', null, 0, 10, null, null, null);
insert into xelpa_mat.item_compra (id_item_compra, ano_ordem_compra, numero_ordem_compra, codigo_material,
  quantidade, quantidade_recebida, valor_unitario, valor_total, aprovado, tipo_aplicacao) values
  (990801, 2026, 1, 990101, 10, 4, 10, 100, 1, null),
  (990802, 2026, 1, 990105, 5, 0, 20, 100, 1, null),
  (990803, 2026, 1, 990105, 10, 0, 20, 200, 1, null),
  (990804, 2026, 1, 990107, 1, 0, 150, 150, 1, null),
  (990805, 2026, 1, 990107, 1, 0, 150, 150, 1, null),
  (990811, 2026, 2, 990105, 1, 0, 400, 400, 1, 'A'),
  (990812, 2026, 2, 990103, 1, 0, 100, 100, 1, 'E'),
  (990831, 2026, 3, 990101, 1, 1, 10, 10, 1, null),
  (990841, 2026, 4, 990101, 1, 0, 10, 10, 1, null),
  (990851, 2026, 5, 990101, 1, 0, 10, 10, 1, null),
  (990861, 2026, 6, 990101, 1, 0, 10, 10, 1, null),
  (990871, 2026, 7, 990101, 1, 0, 10, 10, 1, null),
  (990881, 2026, 8, 990101, 1, 0, 10, 10, 0, null),
  (990891, 2026, 9, 990101, 1, 0, 10, 10, 1, null);
insert into xelpa_mat.solicitacao_compra (id_item_compra, codigo_empenho, codigo_objeto_custo, tipo,
  codigo_almoxarifado, ano_processo, numero_processo) values
  (990802, 4101, 7001, 2, 990203, 2026, 10), (990803, 4102, null, 2, 990203, 2026, 10),
  (990804, 4101, 7001, 1, null, 2026, 10), (990805, 4102, 7002, 1, null, 2026, 10);
insert into xelpa_mat.item_compra_custo (id_item_compra, codigo_empenho, codigo_objeto_custo, valor) values
  (990811, 4101, 7001, 300), (990811, 4102, null, 100);
)");
    }

    // The header load of the public NF-e for the company.
    void Carrega(ImportadorXml& imp) {
        // The constant is a double, so it is cast to get an integer key; 990031 lies far below
        // 2^53 and converts exactly.
        imp.CodigoEmpresa = core::Chave(qint64(kEmpresaOrdens));
        imp.nEspecie = QStringLiteral("NFE");
        // The kind is passed from the importer's own member, so the argument and the stored value
        // cannot differ.
        imp.ExecutaWS(Fixture(kNFeOrdens), imp.nEspecie);
        // It takes no argument and so depends on what ExecutaWS left in the importer; it has to
        // come second.
        imp.CarregaDadosNotaFiscal();
    }

    // The header load with the order listed (none for nullptr).
    void CarregaComOrdem(ImportadorXml& imp, const char* ordem) {
        Carrega(imp);
        // Only a null pointer skips the order. An empty string is still handed to AdicionaOrdem.
        if (ordem) {
            // A refused order is reported with its text and the test goes on, so a test that
            // expects a refusal has to call AdicionaOrdem itself.
            EXPECT_TRUE(imp.Ordens().AdicionaOrdem(QLatin1String(ordem))) << ordem;
        }
    }

    // The search dialog of the batch-free tests: it answers `escolha` (Null: nothing chosen) and
    // keeps what it was asked.
    void Escolhe(ImportadorXml& imp, const QVariant& escolha) {
        // The answer is captured by value, but the fixture by pointer, so the importer must not
        // search after the fixture is gone. A second call to Escolhe replaces the answer and
        // leaves the earlier requests in pedidas.
        imp.Itens().escolhe = [this, escolha](const PesquisaXml& p) {
            pedidas.push_back(p);
            // Every search gets this same answer; a test with two different searches must call
            // Escolhe again between them.
            return escolha;
        };
    }

    // The current row's field.
    static db::Field& Campo(ImportadorXml& imp, const char* nome) {
        // The field belongs to the importer's dataset, so what it reads or writes depends on the
        // row the cursor stands on at that moment.
        return imp.RxMemoryData.FieldByName(QLatin1String(nome));
    }
    // Puts the material into the row of the supplier's code (its rules run).
    static void Material(ImportadorXml& imp, const char* de, const char* material) {
        // Locate also moves the cursor, which stays on this row afterwards. When the code is
        // missing, the assertion leaves only this helper and the calling test carries on, so the
        // failure shows there as an unchanged row.
        ASSERT_TRUE(imp.RxMemoryData.Locate(QStringLiteral("ProdutoDe"), QLatin1String(de))) << de;
        imp.RxMemoryData.Edit();
        Campo(imp, "ProdutoPara").SetAsString(QLatin1String(material));
        imp.RxMemoryData.Post();
    }

    // Requests stand in the order they were made. Nothing here clears them, but googletest builds
    // a new fixture object for each test, so the list starts empty.
    std::vector<PesquisaXml> pedidas;
};

} // namespace xml_import_teste
