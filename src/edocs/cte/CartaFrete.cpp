/*
 * Supports the printing of freight letters and fuel orders: it sorts the selected CT-es, supplies
 * the report queries, picks the notices and heading, records printings and generates entry notes.
 * The report queries take their CT-e ids from the table XELPA.CLAUSULA_IN, so its rows must be in
 * place before they run. A blank CIOT registration is judged the same way for notices and heading,
 * which keeps the two consistent. Each write commits its own unit of work on the given connection.
 */
#include "edocs/cte/CartaFrete.h"

#include "edocs/cte/Escrita.h"
#include "platform/db/Field.h"

namespace edocs::cte {

SeparacaoCartaFrete separarCartasFrete(const QList<CTeCartaFrete>& selecao) {
    SeparacaoCartaFrete s;
    for (const CTeCartaFrete& c : selecao) {
        // Only emission mode 1 requires situation "A". A CT-e in mode 1 with another situation
        // gets a warning and joins neither list, while one in any other mode passes whatever its
        // situation. The rest are split by whether they were already printed, in the order of the
        // selection.
        if (c.situacao != u"A" && c.forma_emissao == 1) {
            s.avisos << QStringLiteral("O CT-e ") + c.numero_documento +
                            QStringLiteral(" Não esta com situação Autorizada! Por favor Verifique.");
            continue;
        }
        (c.impressa ? s.reimpressas : s.novas).append(c.id_cte);
    }
    return s;
}

// A letter is listed only when its CT-e is under both the given key and key 1 of CLAUSULA_IN.
// Letters whose subcontractor is a carrier with the same CGC as one of the registered companies
// are left out.
QString SqlCartaFrete(int chave) {
    // The number joins series and document: series 1 and document 234 give 1234, padded to
    // 0000000001234. The balance is the total less six deductions, nulls counting as 0: 1000 less
    // INSS 110, SISTSENAT 25, advance 300, toll 50, IRRF 15 and insurance 0 leaves 500. Only the
    // lowest CTE_VIAGEM_PEDIDO id of a CT-e is joined, because joining them all would repeat the
    // letter once per row.
    return QStringLiteral(R"(SELECT F.SEQUENCIAL_CARTA_FRETE, F.ID_CTE,
       lpad(CAST(CAST(COALESCE(C.SERIE, '') || C.NUMERO_DOCUMENTO AS numeric) AS varchar), 13, '0') NUMERO_CARTA_FRETE,
       VP.REGISTRO_CIOT, F.TOTAL_SUBCONTRATACAO, F.VALOR_SUBCONTRATACAO, F.QUANTIDADE_ENTREGUE,
       COALESCE(VP.VALOR_SEGURO, 0) VALOR_SEGURO, COALESCE(VP.VALOR_PEDAGIO, 0) VALOR_PEDAGIO,
       COALESCE(VP.VALOR_INSS, 0) VALOR_INSS, COALESCE(VP.VALOR_SISTSENAT, 0) VALOR_SISTSENAT,
       COALESCE(VP.VALOR_IRRF, 0) VALOR_IRRF, COALESCE(C.SUBCONTRATADO_ADIANTAMENTO, 0) SUBCONTRATADO_ADIANTAMENTO,
       COALESCE(F.TOTAL_SUBCONTRATACAO, 0) - COALESCE(VP.VALOR_INSS, 0) - COALESCE(VP.VALOR_SISTSENAT, 0)
         - COALESCE(C.SUBCONTRATADO_ADIANTAMENTO, 0) - COALESCE(VP.VALOR_PEDAGIO, 0) - COALESCE(VP.VALOR_IRRF, 0)
         - COALESCE(VP.VALOR_SEGURO, 0) SALDO_RECEBER,
       C.EMITENTE_ID_ENTIDADE, E.NOME EMITENTE_NOME, E.CPF_CNPJ EMITENTE_CNPJ, C.TOMADOR_RAZAO_SOCIAL,
       C.NUMERO_DOCUMENTO, C.SERIE
  FROM XELPA_FIS.CTE_CARTA_FRETE F
  JOIN XELPA_FIS.CTE C ON C.ID_CTE = F.ID_CTE
  LEFT JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
  LEFT JOIN XELPA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM_PEDIDO =
       (SELECT MIN(V2.ID_CTE_VIAGEM_PEDIDO) FROM XELPA_FIS.CTE_VIAGEM_PEDIDO V2 WHERE V2.ID_CTE = C.ID_CTE)
 WHERE F.ID_CTE IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = %1)
   AND F.ID_CTE IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 1)
   AND NOT EXISTS (SELECT 1 FROM XELPA_VEN.TRANSPORTADORA T
                    JOIN XELPA_FIS.EMPRESA EM ON EM.CGC = T.CGC
                   WHERE T.ID_ENTIDADE = C.SUBCONTRATADO_ID_ENTIDADE)
 ORDER BY C.NUMERO_DOCUMENTO, F.SEQUENCIAL_CARTA_FRETE)")
        .arg(chave);
}

void registrarImpressaoCartaFrete(db::Connection& conexao, core::Chave sequencial_carta_frete) {
    // Each call adds a row, so a reprint is recorded beside the earlier printings. User and time
    // come from the database session, not from this machine.
    db::UnitOfWork unidade(conexao);
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(QStringLiteral("INSERT INTO XELPA_FIS.CTE_CARTA_FRETE_EMISSAO "
                                   "(ID_CTE_CARTA_FRETE_EMISSAO, ID_CTE_CARTA_FRETE, USUARIO, DATA) "
                                   "VALUES (nextval('xelpa_fis.sq_cte_carta_frete_emissao'), :CARTA, "
                                   "trim(upper(session_user)), localtimestamp(0))"));
    q.ParamByName(QStringLiteral("CARTA")).SetAsChave(sequencial_carta_frete);
    q.ExecSQL();
    unidade.Commit();
}

namespace {

bool existe(db::Connection& conexao, const QString& sql, core::Chave valor = {}) {
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(sql);
    // The value is bound only when the statement has a VALOR parameter, so statements without one
    // can leave the argument out.
    if (q.GetParams().FindParam(QStringLiteral("VALOR")))
        q.ParamByName(QStringLiteral("VALOR")).SetAsChave(valor);
    q.Open();
    return !q.IsEmpty();
}

} // namespace

bool permiteSegundaViaCartaFrete(db::Connection& conexao) {
    // The permission is the mere presence of a row for the logged-in user; no row means no second
    // copy.
    return existe(conexao, QStringLiteral("SELECT 1 FROM XELPA_FIS.PARAMETROS_USUARIO_2VIA "
                                          "WHERE upper(USUARIO) = trim(upper(session_user))"));
}

bool retiraCabecalhoCartaFrete(db::Connection& conexao, core::Chave emitente_id_entidade) {
    // A missing row, a null flag or a flag other than 1 all give false, so the heading is then
    // kept.
    return existe(
        conexao,
        QStringLiteral("SELECT 1 FROM XELPA_VEN.PARAMETROS WHERE SEQUENCIAL_TRANSPORTADORA = :VALOR "
                       "AND RETIRAR_CABECALHO_CARTA_FRETE = 1"),
        emitente_id_entidade);
}

AvisosCartaFrete avisosCartaFrete(const QString& registro_ciot) {
    const QString atencao = QStringLiteral("A T E N Ç Ã O");
    AvisosCartaFrete a;
    // Trimming serves only the test: a registration of blanks counts as none, but a real one is
    // printed exactly as given. With a registration the three memos carry the same notice and the
    // contract title is spread over two labels.
    if (!registro_ciot.trimmed().isEmpty()) {
        const QStringList ciot{atencao, QStringLiteral("NÃO NEGOGIAVEL EM POSTOS DE COMBUSTÍVEIS"),
                               QStringLiteral("REGISTRO NO CIOT: ") + registro_ciot};
        a.memo1 = a.memo2 = a.memo3 = ciot;
        a.contrato = QStringLiteral("CONTRATO DE TRANSPORTES");
        a.label278 = QStringLiteral("RODOVIÁRIO DE BENS");
        return a;
    }
    // Without a registration each memo has its own notice, and label278 keeps its initial value
    // because the title fits in one label.
    a.memo3 = {atencao, QStringLiteral("VALIDO PARA TROCA EM POSTOS DE COMBUSTÍVEIS"),
               QStringLiteral("EM ATÉ 10 DIAS DA EMISSÃO")};
    a.memo1 = {atencao, QStringLiteral("NO PAGAMENTO DE ADIANTAMENTO CHECAR NOTA FISCAL,"),
               QStringLiteral("PLACA E DADOS DO MOTORISTA")};
    a.memo2 = {atencao, QStringLiteral("NÃO VALE PARA RECEBIMENTO DE FRETE")};
    a.contrato = QStringLiteral("CARTA FRETE");
    return a;
}

CabecalhoCartaFrete cabecalhoCartaFrete(bool retirarCabecalho, const QString& registro_ciot) {
    CabecalhoCartaFrete c;
    // Nothing is changed when the heading need not be removed; the structure goes back as
    // constructed.
    if (!retirarCabecalho)
        return c;
    c.alterado = true;
    // Even when removal is asked for, the heading stays visible if there is a CIOT registration.
    // The title is hidden in both cases.
    c.cabecalhoVisivel = !registro_ciot.trimmed().isEmpty();
    c.tituloVisivel = false;
    return c;
}

void geraNotaEntradaCartaFrete(db::Connection& conexao, const QList<core::Chave>& ctesNovas,
                               const QList<QPair<core::Chave, core::Chave>>& reimpressas) {
    // Each CT-e has its own transaction: if the third one throws, the notes of the first two stay
    // committed and the remaining ones are not attempted.
    const auto gera = [&](core::Chave id_cte) {
        db::UnitOfWork unidade(conexao);
        escrita::executa(conexao,
                         QStringLiteral("SELECT xelpa_fis_pkg_cte.gerar_nota_entrada_carta_frete(:ID_CTE)"),
                         id_cte);
        unidade.Commit();
    };
    // New letters are generated without looking for an existing note; that test is made for
    // reprints only.
    for (core::Chave id : ctesNovas)
        gera(id);
    // The pair holds the CT-e to generate from and the letter to search by. A reprint generates a
    // note only when none refers to its letter, so printing again does not duplicate it.
    for (const auto& [id_cte, carta] : reimpressas)
        if (!existe(
                conexao,
                QStringLiteral("SELECT 1 FROM XELPA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = :VALOR"),
                carta))
            gera(id_cte);
}

QString SqlViagemAbastecimento() {
    // DISTINCT reduces an order reached through several CT-es of one trip to a single line when
    // the issuer is the same. The row number is computed outside it, since numbering inside would
    // make every row different. PAG_PAR_IMPAR alternates 1, 0, 1 in order-code sequence. Orders
    // that are cancelled or already have an entry note are left out, as are those reached only
    // through manual-document categories. An issuer without a tax id still prints "CNPJ: ",
    // because a null would empty the whole text.
    return QStringLiteral(
        R"(SELECT O.*, MOD(ROW_NUMBER() OVER (ORDER BY O.CODIGO_ORDEM_ABASTECIMENTO), 2) PAG_PAR_IMPAR
  FROM (SELECT DISTINCT A.CODIGO_ORDEM_ABASTECIMENTO, A.ID_CTE_VIAGEM, E.NOME EMITENTE_NOME,
               'CNPJ: ' || COALESCE(E.CPF_CNPJ, '') EMITENTE_CNPJ, F.RAZAO_SOCIAL POSTO, F.UF POSTO_UF,
               CASE WHEN A.COMPLETAR_TANQUE = 1 THEN 'COMPLETAR O TANQUE'
                    ELSE trim(to_char(A.QUANTIDADE, 'FM999G999G990D00')) || ' LITROS' END QUANTIDADE,
               G.NOME GERENTE, current_date DATA
          FROM XELPA_FIS.CTE_VIAGEM_ABASTECIMENTO A
          JOIN XELPA_FIS.CTE_VIAGEM_PEDIDO VP ON VP.ID_CTE_VIAGEM = A.ID_CTE_VIAGEM
          JOIN XELPA_FIS.CTE C ON C.ID_CTE = VP.ID_CTE
          LEFT JOIN XELPA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE
          LEFT JOIN XELPA_VEN.ENTIDADE E ON E.ID_ENTIDADE = C.EMITENTE_ID_ENTIDADE
          LEFT JOIN XELPA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR
          LEFT JOIN XELPA_VEN.ENTIDADE G ON G.ID_ENTIDADE = A.ID_ENTIDADE_GERENTE
         WHERE VP.ID_CTE IN (SELECT I.NUMERO FROM XELPA.CLAUSULA_IN I WHERE I.CHAVE = 5)
           AND COALESCE(K.DOCUMENTO_MANUAL, 0) = 0
           AND A.DATA_CANCELAMENTO IS NULL AND A.USUARIO_CANCELAMENTO IS NULL
           AND A.SEQUENCIAL_NOTA_ENTRADA IS NULL) O
 ORDER BY O.CODIGO_ORDEM_ABASTECIMENTO)");
}

} // namespace edocs::cte
