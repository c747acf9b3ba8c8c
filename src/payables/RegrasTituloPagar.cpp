// The rules of a payable: the checks before a post, the emission-date window, the editing lock and
// the delete rules.

#include "payables/MotorTituloPagar.h"
#include "payables/TituloPagarComum.h"

#include "framework/U_XELPA_Banco.h"
#include "platform/core/Decimal.h"
#include "platform/db/Query.h"

namespace payables {

using detail::campo;
using detail::usuarioDaEspecie;
using xelpa::AbreConsulta;
using xelpa::BuscaCampo;

namespace {

// A key field left empty: Null, blank or 0.
bool vazioOuZero(const db::Field& f) {
    // The short circuit leaves AsChave for a field that holds some text; a stored 0 gets past the
    // first two tests and is left to valida().
    return f.IsNull() || f.AsString().trimmed().isEmpty() || !f.AsChave().valida();
}

// Whether the company is among those the user may use.
bool empresaPermitida(const QVariant& empresa) {
    // Only the company is bound, so the limit to the current user rests on EMPRESAS_PERMITIDAS
    // itself. A Null company equals no row in SQL and therefore counts as not permitted.
    return !AbreConsulta(
                QStringLiteral("SELECT 1 FROM XELPA.EMPRESAS_PERMITIDAS E WHERE E.CODIGO_EMPRESA = :EMPRESA"),
                {{QStringLiteral("EMPRESA"), empresa}})
                ->IsEmpty();
}

// The control ValidaDataEmissao names in the RecusaTitulo it throws, so that a caller knows where
// the wrong date was typed.
const QString kDataEmissao = QStringLiteral("DBDateEdit1");

} // namespace

// ---------------------------------------------------------------------------------------------
// Before a post
// ---------------------------------------------------------------------------------------------

void MotorTituloPagar::Q_TituloPagarBeforePost() {
    // Steps that fill derived columns are mixed with steps that refuse, and some checks read what
    // an earlier step wrote, so the order matters. recusa never returns: the first broken rule is
    // the one reported, the later steps do not run, and columns already filled are not restored
    // here.
    db::Query& q = *Q_TituloPagar;
    if (campo(q, "MODALIDADE_PAGAMENTO").IsNull())
        campo(q, "MODALIDADE_PAGAMENTO").SetAsString(QStringLiteral("00"));
    // A Null supplier name is taken as "no usable supplier", which stops the post before the
    // lookups below run.
    if (campo(q, "RAZAO_SOCIAL_FORNECEDOR").IsNull())
        recusa(QStringLiteral("Fornecedor inexistente ou inativo!"), ui::mtError);

    // The species key is derived again from the code at each post, so a changed code cannot keep
    // the key of the former species. The permission check further down binds this key and must
    // stay after it.
    const QVariant especie =
        BuscaCampo(QStringLiteral("XELPA_FIN.ESPECIE_TITULO"), QStringLiteral("SEQUENCIAL_ESPECIE_TITULO"),
                   QStringLiteral("CODIGO_ESPECIE"), {}, campo(q, "CODIGO_ESPECIE").Value());
    campo(q, "SEQUENCIAL_ESPECIE_TITULO").SetValue(especie);

    // The database function builds the text from the payable's key, and SUBSTR keeps its first 40
    // characters.
    const QVariant descricao =
        AbreConsulta(QStringLiteral("SELECT SUBSTR(XELPA_FIN.DESCRICAO_TITULO(:CHAVE), 1, 40) D"),
                     {{QStringLiteral("CHAVE"), campo(q, "SEQUENCIAL_TITULO_PAGAR").Value()}})
            ->FieldByName(QStringLiteral("D"))
            .Value();
    // Despite its name, this column receives the description and loses whatever it held before.
    // The payee is kept in CODIGO_FAVORECIDO, which verificaFavorecido handles.
    campo(q, "FAVORECIDO").SetValue(descricao);

    // For origin 'C' the document number must be an enrolment key. Surrounding blanks are dropped,
    // so " 1234 " gives 1234, while "12A" or an empty document leaves inteiro false.
    if (campo(q, "ORIGEM").AsString() == QLatin1String("C")) {
        bool inteiro = false;
        const qlonglong matricula = campo(q, "DOCUMENTO").AsString().trimmed().toLongLong(&inteiro);
        // Thrown as a plain core::Exception with or without a screen, so a caller that catches
        // only RecusaTitulo does not get this one.
        if (!inteiro)
            throw core::Exception(
                QStringLiteral("'%1' não é um valor inteiro válido.").arg(campo(q, "DOCUMENTO").AsString()));
        // An enrolment has its company through its series and course. One that does not exist
        // returns no row either, and so gets the same refusal as one of another company.
        const bool daEmpresa =
            !AbreConsulta(
                 QStringLiteral("SELECT 1 FROM XELPA_ACAD.MATRICULA M\n"
                                "  JOIN XELPA_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE\n"
                                "  JOIN XELPA_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO\n"
                                " WHERE M.ID_MATRICULA = :MATRICULA AND C.CODIGO_EMPRESA = :EMPRESA"),
                 {{QStringLiteral("MATRICULA"), matricula},
                  {QStringLiteral("EMPRESA"), campo(q, "CODIGO_EMPRESA").Value()}})
                 ->IsEmpty();
        if (!daEmpresa)
            recusa(QStringLiteral("A matrícula informada não pertence a mesma empresa do título!"),
                   ui::mtError);
    }

    // The entry is tested before the call because it may be empty; without an editor the due-date
    // window is not checked at all.
    if (editor.temDistribuicao && editor.temDistribuicao()) {
        // The limit is that of the billing place (CODIGO_EMPRESA_LOCAL), not of the payable's own
        // company.
        const QVariant dias =
            BuscaCampo(QStringLiteral("XELPA_FIN.PARAMETROS"), QStringLiteral("DIAS_VENCIMENTO_FUTURO_PAGAR"),
                       QStringLiteral("CODIGO_EMPRESA"), {}, campo(q, "CODIGO_EMPRESA_LOCAL").Value());
        const QDate emissao = campo(q, "DATA_EMISSAO").AsDate();
        const QDate vencimento = campo(q, "DATA_VENCIMENTO").AsDate();
        // A limit of 0 or none turns the check off, as does either date being empty. With a limit
        // of 30, an emission on 1 March accepts a due date of 31 March (30 days) and refuses 1
        // April (31 days). A due date before the emission gives a negative count and passes.
        if (dias.toInt() > 0 && emissao.isValid() && vencimento.isValid() &&
            emissao.daysTo(vencimento) > dias.toInt())
            recusa(QStringLiteral("Data vencimento maior que ") + QString::number(dias.toInt()) +
                       QStringLiteral(" dias!"),
                   ui::mtInformation);
    }

    verificaFornecedor();
    verificaContrato();
    atualizaAbatimento();

    // The payable's company and its billing place are checked apart, since the user may be allowed
    // one and not the other.
    if (!empresaPermitida(campo(q, "CODIGO_EMPRESA").Value()))
        recusa(QStringLiteral("Empresa não permitida para este usuário! "), ui::mtError);
    if (!empresaPermitida(campo(q, "CODIGO_EMPRESA_LOCAL").Value()))
        recusa(QStringLiteral("Local de Cobrança não permitido para este usuário! "), ui::mtError);

    // A discount other than zero needs its limit date; comparing decimals keeps a discount of 0.01
    // from being rounded away.
    if (campo(q, "DESCONTO").AsBCD() != core::Decimal() && campo(q, "DATA_DESCONTO").IsNull())
        recusa(
            QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do "
                           "Desconto. Por favor, verifique!"),
            ui::mtError, QStringLiteral("DBDateEdit4"));

    // Binds the species key set near the top of this method, not the one the row arrived with.
    // Only an answer of 1 lets the post go on.
    const bool especiePermitida =
        AbreConsulta(
            QStringLiteral("SELECT XELPA_FIN_PKG_TITULO_PAGAR.ESPECIE_PERMITIDA(:ESPECIE, :USUARIO) P"),
            {{QStringLiteral("ESPECIE"), campo(q, "SEQUENCIAL_ESPECIE_TITULO").Value()},
             {QStringLiteral("USUARIO"), usuarioDaEspecie()}})
            ->FieldByName(QStringLiteral("P"))
            .AsInteger() == 1;
    if (!especiePermitida)
        recusa(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"),
               ui::mtError, QStringLiteral("DBEdit15"));

    AtualizaTipoDesconto();
    // With a screen, ValidaDataEmissao has already queued its own warning when it returns false,
    // so the post ends with the silent abort; recusa would show a second message. Without a screen
    // it throws and never gets back here.
    if (!ValidaDataEmissao(q))
        core::Abort();
    verificaFavorecido();
}

void MotorTituloPagar::verificaFornecedor() {
    // Reads the supplier's current state from its own table instead of relying on the name carried
    // by the row. A supplier can be refused twice over: by its own status or by that of the entity
    // it is linked to.
    db::Query& q = *Q_TituloPagar;
    auto fornecedor = AbreConsulta(QStringLiteral("SELECT SITUACAO, ID_ENTIDADE FROM XELPA_MAT.FORNECEDOR\n"
                                                  " WHERE CODIGO_FORNECEDOR = :FORNECEDOR"),
                                   {{QStringLiteral("FORNECEDOR"), campo(q, "CODIGO_FORNECEDOR").Value()}});
    // A code with no supplier row ends this check without a refusal.
    if (fornecedor->IsEmpty())
        return;
    if (campo(*fornecedor, "SITUACAO").AsString() == QLatin1String("I"))
        recusa(QStringLiteral("ATENÇÃO: Este fornecedor está inativo !"), ui::mtError);
    // The entity is consulted only when the supplier has one; a supplier without an entity is
    // judged by SITUACAO alone.
    if (!campo(*fornecedor, "ID_ENTIDADE").IsNull() &&
        xelpa::EntidadeAtiva(campo(*fornecedor, "ID_ENTIDADE").AsChave()) == 0)
        recusa(QStringLiteral(
                   "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de "
                   "Entidades! "),
               ui::mtError);
}

void MotorTituloPagar::verificaContrato() {
    db::Query& q = *Q_TituloPagar;
    // The contract is required only of origin 'T' with no sign of an exchange contract: a
    // CONTRATO_CAMBIO other than 0 or a filled ID_CONTRATO_CAMBIO is enough to skip the rule.
    if (campo(q, "ORIGEM").AsString() != QLatin1String("T") || campo(q, "CONTRATO_CAMBIO").AsInteger() != 0 ||
        !vazioOuZero(campo(q, "ID_CONTRATO_CAMBIO")))
        return;
    if (vazioOuZero(campo(q, "ID_CONTRATO")))
        recusa(QStringLiteral("É necessário informar o contrato !"), ui::mtWarning);
    // COALESCE lets a contract without a supplier serve any supplier: for payable supplier 15 it
    // compares 15 with 15, while a contract of supplier 20 compares 20 with 15 and is refused. A
    // contract type outside the three listed also returns no row and gets the same message.
    const bool doFornecedor =
        !AbreConsulta(
             QStringLiteral("SELECT 1 FROM XELPA_FIN.CONTRATO C\n"
                            "  JOIN XELPA_FIN.TIPO_CONTRATO TC ON TC.ID_TIPO_CONTRATO = C.ID_TIPO_CONTRATO\n"
                            " WHERE C.ID_CONTRATO = :CONTRATO AND TC.TIPO IN ('FO', 'DP', 'CG')\n"
                            "   AND COALESCE(C.CODIGO_FORNECEDOR, :P_FORNECEDOR) = :P_FORNECEDOR"),
             {{QStringLiteral("CONTRATO"), campo(q, "ID_CONTRATO").Value()},
              {QStringLiteral("P_FORNECEDOR"), campo(q, "CODIGO_FORNECEDOR").Value()}})
             ->IsEmpty();
    if (!doFornecedor)
        recusa(QStringLiteral("Este contrato não pertence a este fornecedor !"), ui::mtWarning);
}

// The rebate is the sum of the numeric complements of the payable's rebate occurrences.
void MotorTituloPagar::atualizaAbatimento() {
    db::Query& q = *Q_TituloPagar;
    // The total is computed afresh at each post, so a rebate typed by hand does not survive it.
    // Complements of 10 and 2.50 give 12.50; with no matching occurrence SUM is Null and COALESCE
    // makes it 0.
    auto soma = AbreConsulta(
        QStringLiteral(
            "SELECT COALESCE(SUM(CAST(H.COMPLEMENTO AS NUMERIC)), 0) AS ABATIMENTO\n"
            "  FROM XELPA_FIN.HISTORICO_OCORRENCIA H\n"
            "  JOIN XELPA_FIN.OCORRENCIA_PAGAR O ON O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR\n"
            " WHERE H.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND O.TIPO_COMPLEMENTO = 'N'\n"
            "   AND O.CAMPO_MODIFICACAO = 'A' AND O.TIPO_MODIFICACAO = 'A' AND O.ATUALIZA_TITULO = 1"),
        {{QStringLiteral("CHAVE"), campo(q, "SEQUENCIAL_TITULO_PAGAR").Value()}});
    const core::Decimal abatimento = campo(*soma, "ABATIMENTO").AsBCD();
    // The field is written only when the amount changes. Null is tested apart so that an empty
    // rebate is stored as 0 even when the sum is 0.
    if (campo(q, "ABATIMENTO").IsNull() || campo(q, "ABATIMENTO").AsBCD() != abatimento)
        campo(q, "ABATIMENTO").SetAsBCD(abatimento);
}

void MotorTituloPagar::verificaFavorecido() {
    db::Query& q = *Q_TituloPagar;
    // Without a payee there can be no payee account, so one left from an earlier choice is
    // cleared.
    if (vazioOuZero(campo(q, "CODIGO_FAVORECIDO"))) {
        campo(q, "ID_CONTA_CORRENTE_ENTIDADE").Clear();
        return;
    }
    // Looks for an account held by the supplier's entity in favour of the payee's entity. Several
    // may match; the ordering makes the choice repeatable, so of accounts 7 and 12 it takes 7.
    auto conta = AbreConsulta(
        QStringLiteral("SELECT C.ID_CONTA_CORRENTE_ENTIDADE FROM XELPA_FIN.CONTA_CORRENTE_ENTIDADE C\n"
                       "  JOIN XELPA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = C.ID_ENTIDADE\n"
                       "  JOIN XELPA_MAT.FORNECEDOR FAV ON FAV.ID_ENTIDADE = C.ID_ENTIDADE_FAVORECIDO\n"
                       " WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR AND FAV.CODIGO_FORNECEDOR = :FAVORECIDO\n"
                       " ORDER BY C.ID_CONTA_CORRENTE_ENTIDADE LIMIT 1"),
        {{QStringLiteral("FORNECEDOR"), campo(q, "CODIGO_FORNECEDOR").Value()},
         {QStringLiteral("FAVORECIDO"), campo(q, "CODIGO_FAVORECIDO").Value()}});
    if (conta->IsEmpty())
        campo(q, "ID_CONTA_CORRENTE_ENTIDADE").Clear();
    else
        campo(q, "ID_CONTA_CORRENTE_ENTIDADE").SetValue(campo(*conta, "ID_CONTA_CORRENTE_ENTIDADE").Value());

    db::Field& favorecido = campo(q, "CODIGO_FAVORECIDO");
    // Applies only to a stored payable whose payee differs from the value it was loaded with. Both
    // sides are compared as text, and an insert has no earlier payee to protect.
    if (q.State() == db::DataSetState::Edit &&
        favorecido.AsString() != db::VariantToText(favorecido.OldValue())) {
        // The approval status comes from the table, not from the row in memory, which may have
        // been loaded before the approval. The account set above does not reach the database if
        // this refuses, because the post stops.
        const QVariant situacao = BuscaCampo(
            QStringLiteral("XELPA_FIN.TITULO_PAGAR"), QStringLiteral("SITUACAO_APROVACAO"),
            QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), {}, campo(q, "SEQUENCIAL_TITULO_PAGAR").Value());
        if (situacao.toString() == QLatin1String("A"))
            recusa(QStringLiteral(
                       "Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso necessário "
                       "desfaça o processo de aprovação!"),
                   ui::mtError);
    }
}

void MotorTituloPagar::AtualizaTipoDesconto() {
    // TIPO_DESCONTO is derived from the displayed type at each post: "%" gives 'P', and anything
    // else, a blank included, gives 'V'.
    db::Query& q = *Q_TituloPagar;
    campo(q, "TIPO_DESCONTO")
        .SetAsString(campo(q, "DESC_TIPO_DESCONTO").AsString() != QLatin1String("%") ? QStringLiteral("V")
                                                                                     : QStringLiteral("P"));
}

// ---------------------------------------------------------------------------------------------
// Emission-date window of a loose payable
// ---------------------------------------------------------------------------------------------

int MotorTituloPagar::DiasEmissaoTituloAvulso() {
    const QVariant v = BuscaCampo(QStringLiteral("XELPA_FIS.PARAMETRO_CONTABIL"), QStringLiteral("VALOR_N"),
                                  QStringLiteral("NOME"), {}, QStringLiteral("p$dias_emissao_titulo_avulso"));
    // A missing parameter reads as 0, which turns the window off: habilitarDataEmissao then
    // answers false and ValidaDataEmissao accepts any date.
    return v.isNull() ? 0 : v.toInt();
}

bool MotorTituloPagar::habilitarDataEmissao(db::DataSet& dataSet) {
    // The two tests on the row come first, so the parameter is queried only for a payable being
    // inserted with an origin that starts with 'D'.
    return dataSet.State() == db::DataSetState::Insert &&
           campo(dataSet, "ORIGEM").AsString().startsWith(QLatin1Char('D')) && DiasEmissaoTituloAvulso() > 0;
}

bool MotorTituloPagar::ValidaDataEmissao(db::DataSet& dataSet) {
    // Outside the window's scope there is nothing to check, so the date counts as valid, even an
    // empty one.
    if (!habilitarDataEmissao(dataSet))
        return true;
    const int dias = DiasEmissaoTituloAvulso();
    const QDate hoje = QDate::currentDate();
    // Both ends are included: with 5 days and today the 20th, the 15th to the 20th are accepted,
    // which is six dates, and the 14th and the 21st are refused.
    const QDate primeiro = hoje.addDays(-dias);
    const QDate emissao = campo(dataSet, "DATA_EMISSAO").AsDate();
    // An empty date is invalid and is refused here, before the range is compared.
    if (emissao.isValid() && primeiro <= emissao && emissao <= hoje) {
        if (editor.desabilitaDataEmissao)
            editor.desabilitaDataEmissao();
        return true;
    }
    const QString texto = QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre ") +
                          primeiro.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" e ") +
                          hoje.toString(QStringLiteral("dd/MM/yyyy"));
    // Without a screen the refusal leaves as an exception; with one the caller gets false and must
    // stop the post itself, as Q_TituloPagarBeforePost does.
    if (!m_comTela)
        throw RecusaTitulo(texto, ui::mtWarning, kDataEmissao);
    // The text is captured by copy because the message is shown after the unit of work ends, when
    // this method's locals are gone.
    db::Tell([texto] { ui::MessageBox(texto, QStringLiteral("Atenção"), ui::MB_OK | ui::MB_ICONWARNING); });
    return false;
}

// ---------------------------------------------------------------------------------------------
// Editing lock
// ---------------------------------------------------------------------------------------------

Alteracao MotorTituloPagar::IniciaAlteracao() {
    // The company parameter is taken from the current row, so the lock query is closed and opened
    // again at each call. It is opened before the settled test and therefore stays open on that
    // company whatever the answer.
    db::Query& q = *Q_TituloPagar;
    Q_BloqueiaAlteracaoTitulo->Close();
    Q_BloqueiaAlteracaoTitulo->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        .SetValue(campo(q, "CODIGO_EMPRESA").Value());
    Q_BloqueiaAlteracaoTitulo->Open();
    // Money that left the bank is not changed here, whatever the company allows.
    if (!campo(q, "DATA_BAIXA").IsNull())
        return Alteracao::SomenteLeitura;
    const bool bloqueado =
        campo(q, "EXISTE_VISTO").AsInteger() > 0 || campo(q, "EXISTE_APROVACAO").AsInteger() > 0;
    // A company without a parameter row does not allow the change.
    const bool permite = !Q_BloqueiaAlteracaoTitulo->IsEmpty() &&
                         campo(*Q_BloqueiaAlteracaoTitulo, "ALTERA_TITULO_PAGAR").AsInteger() != 0;
    // With no visa or approval the row is editable whatever the company says; with one, only a
    // company that permits the change keeps it editable.
    return !bloqueado || permite ? Alteracao::Editavel : Alteracao::SomenteLeitura;
}

// ---------------------------------------------------------------------------------------------
// Delete rules
// ---------------------------------------------------------------------------------------------

void MotorTituloPagar::Q_TituloPagarBeforeDelete() {
    // Each refusal leaves through recusa, so reaching the end of this method is what lets the
    // delete go on. The tests run from the origin to the approval history, the payments and the
    // linked documents, and the first that fails gives the message.
    db::Query& q = *Q_TituloPagar;
    const QString origem = campo(q, "ORIGEM").AsString();
    // The origin rule is skipped while v_origem is still 'O'. Once the list sets it to 'T',
    // payables of origins M, T, A and O are refused here, and those of other origins go on to the
    // next tests.
    if (v_origem != QLatin1String("O") && (origem == QLatin1String("M") || origem == QLatin1String("T") ||
                                           origem == QLatin1String("A") || origem == QLatin1String("O")))
        recusa(
            QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, "
                           "Adiantamentos e Conversão por suas respectivas Telas!"),
            ui::mtInformation);

    const QVariant chave = campo(q, "SEQUENCIAL_TITULO_PAGAR").Value();
    // The history blocks a delete only where the approval process is switched on (1); otherwise
    // old approval rows are ignored.
    if (xelpa::BuscaConfig(QStringLiteral("APROVACAO_PAGAMENTO")).toInt() == 1) {
        // An aggregate without GROUP BY returns one row even when the payable has no history, so
        // the counts are read without an empty test.
        auto historico = AbreConsulta(QStringLiteral("SELECT COUNT(*) FILTER (WHERE TIPO = 'A') AS A,\n"
                                                     "       COUNT(*) FILTER (WHERE TIPO = 'V') AS V,\n"
                                                     "       COUNT(*) FILTER (WHERE TIPO = 'R') AS R\n"
                                                     "  FROM XELPA_FIN.TITULO_PAGAR_APROVACAO\n"
                                                     " WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE"),
                                      {{QStringLiteral("CHAVE"), chave}});
        // Approval is tested first: a payable with one 'A' and two 'V' rows is reported as
        // approved, not as having a visa.
        if (campo(*historico, "A").AsInteger() > 0)
            recusa(QStringLiteral("Atenção! Não é permitido excluir um título já aprovado!"),
                   ui::mtInformation);
        if (campo(*historico, "V").AsInteger() > 0)
            recusa(QStringLiteral("Atenção! Não é permitido excluir um título já vistado!"),
                   ui::mtInformation);
        if (campo(*historico, "R").AsInteger() > 0)
            recusa(QStringLiteral("Atenção! Não é permitido excluir um título reprovado!"),
                   ui::mtInformation);
    }

    // A payable paid wholly or in part stays (the database refuses it too).
    const bool pago =
        !AbreConsulta(
             QStringLiteral(
                 "SELECT 1 FROM XELPA_FIN.TITULO_PAGAR T\n"
                 " WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE\n"
                 "   AND (T.DATA_BAIXA IS NOT NULL\n"
                 "        OR EXISTS (SELECT 1 FROM XELPA_FIN.PAGAMENTO_TITULO P\n"
                 "                    WHERE P.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)\n"
                 "        OR EXISTS (SELECT 1 FROM XELPA_FIN.PAGAMENTO_FATURA F\n"
                 "                    WHERE F.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR))"),
             {{QStringLiteral("CHAVE"), chave}})
             ->IsEmpty();
    // The stored row decides, not the one in memory: a settlement date or a single row in either
    // payment table is enough, however small the amount paid.
    if (pago)
        recusa(QStringLiteral("Atenção! Não é permitido excluir um título liquidado ou com pagamentos!"),
               ui::mtInformation);

    // A payable that another money document names stays while that document names it (the
    // database refuses it too).
    const QString documentos =
        campo(*AbreConsulta(
                  QStringLiteral("SELECT XELPA_FIN.DOCUMENTOS_DO_TITULO(CAST(:CHAVE AS numeric)) DOCUMENTOS"),
                  {{QStringLiteral("CHAVE"), chave}}),
              "DOCUMENTOS")
            .AsString();
    // The database function answers with the names of the linked documents, which go straight into
    // the message; an empty text means that none holds the payable.
    if (!documentos.isEmpty())
        recusa(QStringLiteral("Atenção! Não é permitido excluir um título vinculado a: ") + documentos +
                   QStringLiteral("!"),
               ui::mtInformation);
}

} // namespace payables
