/*
 * Loads two transport documents with their parties, charges, cargo and vehicles, turns one into
 * TX2 lines and cuts blocks out of those lines for assertions. SetUp passes its script to the
 * shared Prepara, which opens a transaction and runs the statements. MontaCTe then builds the text
 * through Db(), so the rows must be in place first, while Bloco works on the returned lines alone.
 */
#include "FixtureCTe.h"

namespace tx2test {

// Nothing follows Prepara here, so its early return for a skipped test is enough. A step added
// after the call would need its own IsSkipped check, because returning from Prepara does not leave
// SetUp.
void CTeTest::SetUp() {
    // Rows that carry another row's id come after it, and the cities in id_cidade_inicio and
    // id_cidade_fim come from Prepara. Amounts belong together and should change together: for
    // 890001, 1700.00 + 150.00 gives the total of 1850.00, and 12% of that is 222.00; for 890002,
    // 12% of 2310.40 is 277.248, stored as 277.25.
    Prepara(QStringLiteral(R"(
INSERT INTO xelpa_fis.empresa (codigo_empresa, razao_social, cgc, uf, cidade, regime_tributario)
VALUES (8811, 'Transportadora Teste Ltda', '11.222.333/0001-81', 'PR', 'Toledo', 3);
INSERT INTO xelpa_nfe.parametros (codigo_empresa, identificacao_ambiente_nfe, versao_cte_modal, envia_hash_resp_tecnico,
                                  id_csrt_resp_tecnico, csrt_resp_tecnico, cnpj_resp_tecnico, nome_resp_tecnico,
                                  email_resp_tecnico, fone_resp_tecnico)
VALUES (8811, 2, '4.00', 0, 7, 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO', '99888777000166', 'Suporte Técnico',
        'suporte@exemplo.com.br', '4532001000');
INSERT INTO xelpa_ven.parametros (codigo_empresa, versao_processo_emissao_nfe) VALUES (8811, 'XELPA 1.0');
INSERT INTO xelpa_ven.entidade (id_entidade, nome, fantasia, cpf_cnpj, rg_inscricao, endereco, numero, bairro, cep,
                                cidade, uf, fone, e_mail) VALUES
  (890101, 'Transportadora Teste Ltda', 'Trans Teste', '11.222.333/0001-81', '90.123.456-78', 'Rodovia PR-317',
   'km 12', 'Distrito Industrial', '85900-000', 'Toledo', 'PR', '(45) 3200-1000', NULL),
  (890102, 'Frigorífico Remetente S.A.', 'Frigo Rem', '22.333.444/0001-05', '9012345678', 'Rua da Indústria', '500',
   'Jardim Industrial', '85901-100', 'Toledo', 'PR', '(45) 3200-2000', 'fiscal@remetente.com.br'),
  (890103, 'Supermercado Destino Ltda', NULL, '33.444.555/0001-50', 'ISENTO', 'Avenida Paulista', '1000', 'Bela Vista',
   '01310-100', 'São Paulo', 'SP', '(11) 3000-2000', NULL),
  (890104, 'Expresso Anterior Ltda', NULL, '44.555.666/0001-70', '123456789', NULL, NULL, NULL, NULL, 'São Paulo', 'SP',
   NULL, NULL);
INSERT INTO xelpa_ven.entidade_email (id_entidade_email, id_entidade, tipo_mail, email) VALUES
  (890301, 890102, 'FA', 'cte@remetente.com.br'), (890302, 890102, 'FA', 'fiscal@remetente.com.br'),
  (890303, 890102, 'CO', 'compras@remetente.com.br');
INSERT INTO xelpa_mat.material (codigo_material, nome) VALUES (890401, 'FRETE PESO DE CARGA FRIGORIFICADA'),
  (890402, 'PEDAGIO');
INSERT INTO xelpa_fis.cte
  (id_cte, numero_documento, serie, especie, modelo_documento_fiscal, chave_acesso, data_emissao, codigo_empresa,
   situacao, fechado, forma_emissao, tipo_cte, versao_modal, tomador_papel, valor_prestacao_servico_total,
   valor_total_carga, emitente_id_entidade, remetente_id_entidade, destinatario_id_entidade, cfop, natureza_operacao,
   tipo_servico, id_cidade_inicio, id_cidade_fim, retira, cst_icms, base_icms, aliquota_icms, valor_icms,
   produto_predominante, rntrc, observacoes_gerais, numero_fatura)
VALUES
  (890001, 456, '1', 'CTe', '57', '41260311222333000181570010000004561000004567', '2026-03-10 08:15:00', 8811, 'P', 1,
   1, 0, '3.00', 0, 1850.00, 98500.00, 890101, 890102, 890103, 6353, 'PRESTACAO DE SERVICO DE TRANSPORTE', 0,
   4127700, 3550308, 1, '00', 1850.00, 12, 222.00, 'CARNE BOVINA CONGELADA', '12345678', 'Entrega agendada.', '456'),
  (890002, 457, '1', 'CTe', '57', '41260311222333000181570010000004571000004574', '2026-03-10 09:40:00', 8811, 'P', 1,
   1, 0, '4.00', 0, 2310.40, 120400.00, 890101, 890102, 890103, 6353, 'PRESTACAO DE SERVICO DE TRANSPORTE', 0,
   4127700, 3550308, 1, '90', 2310.40, 12, 277.25, 'CARNE SUINA RESFRIADA', '12345678', NULL, NULL);
INSERT INTO xelpa_fis.cte_componente_transporte (id_cte, nome, valor, codigo_material) VALUES
  (890001, 'Frete peso', 1700.00, 890401), (890001, 'Pedágio', 150.00, 890402),
  (890002, 'Frete valor', 2310.40, NULL);
INSERT INTO xelpa_fis.cte_carga (id_cte, quantidade, codigo_unidade, tipo_medida) VALUES
  (890001, 18250.5, '01', NULL), (890001, 900, '03', 'CAIXAS'),
  (890002, 22000, '01', NULL), (890002, 1, '09', 'PALETE');
INSERT INTO xelpa_fis.cte_documento (id_cte, modelo, chave_acesso, pin, numero_documento, serie, data_emissao,
                                     valor_total, base_icms, valor_icms, valor_produtos, cfop) VALUES
  (890002, '55', '41260322333444000105550010000012341000012345', NULL, 1234, '1', '2026-03-09', 60000, NULL, NULL,
   NULL, NULL),
  (890002, '55', '41260322333444000105550010000012351000012350', '123456789', 1235, '1', '2026-03-09', 60400, NULL,
   NULL, NULL, NULL),
  (890002, '1', NULL, NULL, 77, '2', '2026-03-08', 1500.5, 1500.5, 180.06, 1500.5, 5101);
INSERT INTO xelpa_fis.cte_docanterior (id_cte, chave_acesso) VALUES
  (890001, '35260244555666000170570010000001231000001230'), (890001, '35260244555666000170570010000001241000001245');
INSERT INTO xelpa_fis.cte_seguro (id_cte_seguro, id_cte, responsavel_seguro, nome_seguradora, numero_apolice,
                                  numero_averbacao, valor_carga) VALUES
  (890501, 890002, 4, 'SEGURADORA TESTE', 'AP-100', '0099', 120400.00);
INSERT INTO xelpa_fis.cte_vale_pedagio (id_cte, cnpj_fornecedor, cnpj_responsavel, numero_compra) VALUES
  (890002, '1.234.567/0001-01', '22.333.444/0001-05', 'VP-77');
INSERT INTO xelpa_fis.cte_veiculo (id_cte, renavam, placa_veiculo, tara, capacidade_kg, capacidade_m3, tipo_rodado,
                                   tipo_carroceria, tipo_proprietario, uf) VALUES
  (890001, '12345678', 'ABC1D23', 8500, 27000, 90, '03', '02', 'P', 'PR'),
  (890001, '87654321', 'XYZ9K88', 7000, 25000, 80, NULL, NULL, 'P', 'PR'),
  (890002, '11223344', 'QWE4R56', 8000, 26000, 85, '03', '02', 'P', 'PR');
INSERT INTO xelpa_fis.cte_motorista (id_cte, nome, cpf) VALUES
  (890001, 'João da Estrada', '12345678909'), (890002, 'Maria Rodovia', '98765432100');
)"));
}

// Starts from a fresh TCTe, so no line of an earlier call reaches the result. The log member is
// not cleared and still holds the messages of earlier calls in the same test.
QStringList CTeTest::MontaCTe(qint64 id_cte) {
    edocs::tx2::TCTe cte;
    cte.id_cte = core::Chave(id_cte);
    edocs::tx2::ContextoCTe contexto;
    contexto.log = [this](const QString& texto, edocs::tx2::CorLog cor) {
        // The parentheses keep texto outside the choice. Since + binds tighter than ?:, a Falha
        // entry would otherwise hold the prefix alone.
        log.append((cor == edocs::tx2::CorLog::Falha ? QStringLiteral("[vermelho] ") : QString()) + texto);
    };
    edocs::tx2::montarTX2CTe(cte, Db(), contexto);
    return cte.CTe;
}

QStringList CTeTest::Bloco(const QStringList& linhas, const QString& grupo, int qual) {
    int inicio = -1;
    // The order of the && operands matters: achados grows only on a matching line, so its value
    // before the increment is the zero-based number of that opening.
    for (int i = 0, achados = 0; i < linhas.size(); ++i)
        if (linhas.at(i) == QStringLiteral("incluir") + grupo && achados++ == qual) {
            inicio = i;
            break;
        }
    if (inicio < 0)
        return {};
    // Searching from the chosen opening passes over the closings of earlier blocks.
    const int fim = int(linhas.indexOf(QStringLiteral("salvar") + grupo, inicio));
    return fim < 0 ? QStringList() : linhas.mid(inicio + 1, fim - inicio - 1);
}

} // namespace tx2test
