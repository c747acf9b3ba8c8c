/*
 * Turns one CT-e's database rows into tagged text lines and stores them. montarTX2CTe drives the
 * work: it opens the header query, takes the access key from it, then lets the group functions
 * append to the same TextoTX2, so the order of its calls is the order of the blocks. Plain groups
 * go through two local helpers that open a query by the CT-e's key and write its rows, under one
 * group name or under one of two chosen by a Null column. The batch header stands apart:
 * montarLoteCTe writes it to a list its caller supplies.
 */
#include "edocs/tx2/MontaCTe.h"

#include "edocs/tx2/ConsultasCTe.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

#include <memory>

namespace edocs::tx2 {

namespace {

const QString kIdCTe = QStringLiteral("ID_CTE");

// The layout ids as the query spells them (its quoted names): the lines take that spelling.
QStringList grafias(const QString& sql) {
    // Matches only letters, one underscore and digits between double quotes: "xCampo_89" yields
    // xCampo_89, while a quoted "id_cte_complemento" or an unquoted alias yields nothing. A layout
    // column added to a query must be quoted in this form to be picked up. Being static, the
    // pattern is compiled once.
    static const QRegularExpression citado(QStringLiteral(R"re("([A-Za-z]+_[0-9]+)")re"));
    QStringList ids;
    // Ids are kept in order of first appearance. The duplicate test is case-sensitive, so two
    // spellings that differ in case would both stay.
    for (const QRegularExpressionMatch& m : citado.globalMatch(sql))
        if (!ids.contains(m.captured(1)))
            ids.append(m.captured(1));
    return ids;
}

// A tag query opened on one id; closed when it goes out of scope, also on error.
std::unique_ptr<db::Query> abre(db::Connection& conexao, const QString& sql, core::Chave id,
                                const QString& parametro = kIdCTe) {
    auto q = std::make_unique<db::Query>(nullptr, &conexao);
    q->SQL().SetText(sql);
    q->ParamByName(parametro).SetAsChave(id);
    q->Open();
    return q;
}

// Every row of the query as a block "incluir" + grupo … "salvar" + grupo.
void blocos(TextoTX2& lista, db::Connection& conexao, const QString& sql, core::Chave id,
            const QString& grupo) {
    auto q = abre(conexao, sql, id);
    lista.Blocos(QStringLiteral("incluir") + grupo, QStringLiteral("salvar") + grupo, *q, grafias(sql));
}

// Every row as a block of `grupo` when `campo` is Null, else of `outro`.
void blocosPorCampo(TextoTX2& lista, db::Connection& conexao, const QString& sql, core::Chave id,
                    const QString& campo, const QString& grupo, const QString& outro) {
    auto q = abre(conexao, sql, id);
    const QStringList ids = grafias(sql);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString g = q->FieldByName(campo).IsNull() ? grupo : outro;
        lista.Bloco(QStringLiteral("incluir") + g, QStringLiteral("salvar") + g, *q, ids);
    }
}

const QString kObsCont = QStringLiteral("ObsCont");

// The hash text of the CT-e's key when its company sends the technical responsible's hash.
QString hashCSRTCTe(db::Connection& conexao, core::Chave id_cte) {
    auto q = abre(conexao,
                  QStringLiteral("SELECT xelpa_nfe.csrt_resp_tecnico(T.CODIGO_EMPRESA) CSRT, T.CHAVE_ACESSO "
                                 "FROM XELPA_FIS.CTE T WHERE T.ID_CTE = :ID_CTE"),
                  id_cte);
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("CSRT")).IsNull())
        return {};
    return HashCSRT(q->FieldByName(QStringLiteral("CSRT")).AsString(),
                    q->FieldByName(QStringLiteral("CHAVE_ACESSO")).AsString());
}

// The log is optional: montarTX2CTe's default context carries an empty std::function, and calling
// that would throw std::bad_function_call.
void registra(const ContextoCTe& contexto, const QString& texto) {
    if (contexto.log)
        contexto.log(texto, CorLog::Falha);
}

} // namespace

void montarTagsDocumentosCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    // A row whose mod_605 is Null becomes an InfNFe block, a row with a value there an InfNF
    // block.
    blocosPorCampo(lista, conexao, SqlTagsCTeInfNFe(), id_cte, QStringLiteral("mod_605"),
                   QStringLiteral("InfNFe"), QStringLiteral("InfNF"));
    blocos(lista, conexao, SqlTagsCTeInfOutros(), id_cte, QStringLiteral("InfOutros"));
}

void montarTagsComponentesCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    blocos(lista, conexao, SqlTagsCTeCompPrest(), id_cte, QStringLiteral("Comp"));
}

void montarTagsCargaCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    blocos(lista, conexao, SqlTagsCTeCarga(), id_cte, QStringLiteral("infQ"));
}

void montarTagsSeguroCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    blocos(lista, conexao, SqlTagsCTeSeguro(), id_cte, QStringLiteral("seg"));
}

void montarTagsDocAnteriorCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    // One issuer block (the first issuer's lines) around every key, also when keys of several
    // issuers are listed.
    auto emissor = abre(conexao, SqlCTeDocAnteriorEmissor(), id_cte);
    // Without an issuer row nothing is written, not even the document keys: they may only stand
    // between the issuer's opening and closing lines.
    if (emissor->IsEmpty())
        return;
    lista.Linha(QStringLiteral("incluiremiDocAnt"));
    emissor->First();
    // Tags writes the fields of the current row only, without opening or closing lines; those are
    // written by hand here because the key blocks must fit in between.
    lista.Tags(*emissor, grafias(SqlCTeDocAnteriorEmissor()));
    blocos(lista, conexao, SqlCTeDocAnterior(), id_cte, QStringLiteral("idDocAntEle"));
    lista.Linha(QStringLiteral("salvaremiDocAnt"));
}

void montarTagsMultimodalCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    blocos(lista, conexao, SqlTagsCTeDocMultimodal(), id_cte, QStringLiteral("infCTeMultimodal"));
}

// Each complement's block is closed before its components are written, so they follow it rather
// than nest in it. For rows with keys 10 and 11 the order is infCTeComp of 10, compComp blocks of
// 10, infCTeComp of 11, compComp blocks of 11. Reading all rows with Blocos would lose that
// pairing.
void montarTagsComplementoCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    auto q = abre(conexao, SqlTagsCTeComplemento(), id_cte);
    const QStringList ids = grafias(SqlTagsCTeComplemento());
    for (q->First(); !q->Eof(); q->Next()) {
        lista.Bloco(QStringLiteral("incluirinfCTeComp"), QStringLiteral("salvarinfCTeComp"), *q, ids);
        const core::Chave complemento = q->FieldByName(QStringLiteral("id_cte_complemento")).AsChave();
        // Only a positive key is looked up; for any other value the complement stands without
        // component blocks.
        if (complemento.valor() > 0)
            montarTagsComponentesComplementoCTe(lista, conexao, complemento);
    }
}

void montarTagsComponentesComplementoCTe(TextoTX2& lista, db::Connection& conexao,
                                         core::Chave id_cte_complemento) {
    auto q = abre(conexao, SqlTagsCTeComplementoCompPrest(), id_cte_complemento,
                  QStringLiteral("ID_CTE_COMPLEMENTO"));
    lista.Blocos(QStringLiteral("incluircompComp"), QStringLiteral("salvarcompComp"), *q,
                 grafias(SqlTagsCTeComplementoCompPrest()));
}

void montarTagsValePedagioCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    blocos(lista, conexao, SqlTagsCTeValePedagio(), id_cte, QStringLiteral("valePed"));
}

void montarTagsVeiculosCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    blocosPorCampo(lista, conexao, SqlTagsCTeVeiculos(), id_cte, QStringLiteral("xCampo_89"),
                   QStringLiteral("veic"), kObsCont);
}

void montarTagsMotoristasCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte) {
    blocosPorCampo(lista, conexao, SqlTagsCTeMotoristas(), id_cte, QStringLiteral("xCampo_89"),
                   QStringLiteral("moto"), kObsCont);
}

// Looks at the first row only. No row at all means neither a line nor a log entry; a row with an
// empty `emails` leaves the text unchanged and logs who lacks the address, so a missing e-mail
// does not stop the build.
void adicionarEmailDestinatarioCTe(TextoTX2& lista, db::Connection& conexao, core::Chave id_cte,
                                   const ContextoCTe& contexto) {
    auto q = abre(conexao, SqlEnvEmailCTe(), id_cte);
    if (q->IsEmpty())
        return;
    const QString emails = q->FieldByName(QStringLiteral("emails")).AsString();
    if (!emails.isEmpty()) {
        lista.Linha(QStringLiteral("emaildestinatario=") + emails);
        return;
    }
    const QString parte = q->FieldByName(QStringLiteral("parte")).AsString();
    registra(contexto, QStringLiteral("Email não enviado ao ") + parte);
    registra(contexto, QStringLiteral("Cadastre um e-mail do tipo Faturamento (FA) na entidade do ") + parte +
                           QStringLiteral(" para que o documento seja enviado por e-mail."));
    registra(contexto, parte + QStringLiteral(": ") +
                           q->FieldByName(QStringLiteral("id_entidade")).AsString() + QStringLiteral(" - ") +
                           q->FieldByName(QStringLiteral("nome")).AsString());
}

void montarTX2CTe(TCTe& cte, db::Connection& conexao, const ContextoCTe& contexto) {
    // Cleared first, so that a build that raises leaves no lines of an earlier one behind.
    cte.CTe.clear();
    TextoTX2 lista;
    {
        db::Query cabecalho(nullptr, &conexao);
        cabecalho.SQL().SetText(SqlTagsCTe());
        cabecalho.ParamByName(kIdCTe).SetAsChave(cte.id_cte);
        // The hash has to be ready before Open, because the header query takes it as a parameter.
        // It is fetched by a query of its own.
        cabecalho.ParamByName(QStringLiteral("HASHCSRT")).SetAsString(hashCSRTCTe(conexao, cte.id_cte));
        cabecalho.Open();
        const QString id =
            cabecalho.IsEmpty() ? QString() : cabecalho.FieldByName(QStringLiteral("id_3")).AsString();
        // Skips the three characters before the key and takes the next 44: in "CTe" followed by 44
        // digits, positions 3 to 46. An empty result set or an id of three characters or fewer
        // gives an empty key and ends in the exception below, before any line is written. A key
        // preset by the caller is overwritten.
        cte.chave_acesso = id.mid(3, 44);
        if (cte.chave_acesso.trimmed().isEmpty())
            throw core::Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        lista.Bloco(QStringLiteral("incluirCTe"), QStringLiteral("salvarCTe"), cabecalho, IdsCabecalhoCTe());
    }
    // From here on the sequence of calls fixes the sequence of blocks in the text; moving a call
    // moves its group.
    montarTagsDocumentosCTe(lista, conexao, cte.id_cte);
    montarTagsComponentesCTe(lista, conexao, cte.id_cte);
    montarTagsCargaCTe(lista, conexao, cte.id_cte);
    montarTagsSeguroCTe(lista, conexao, cte.id_cte);
    montarTagsDocAnteriorCTe(lista, conexao, cte.id_cte);
    montarTagsMultimodalCTe(lista, conexao, cte.id_cte);
    montarTagsComplementoCTe(lista, conexao, cte.id_cte);
    montarTagsValePedagioCTe(lista, conexao, cte.id_cte);
    montarTagsVeiculosCTe(lista, conexao, cte.id_cte);
    montarTagsMotoristasCTe(lista, conexao, cte.id_cte);
    adicionarEmailDestinatarioCTe(lista, conexao, cte.id_cte, contexto);
    // Must precede the store, which reads the lines from cte.CTe and not from `lista`.
    cte.CTe = lista.Linhas();
    salvarTX2CTe(conexao, cte);
}

qint64 montarLoteCTe(TextoTX2& lote, db::Connection& conexao, const QString& versaoCTeModal) {
    // The sequence advances for every layout, also when no batch block is written, since the
    // caller gets the number either way.
    const qint64 numero = ProximoNumeroLote(conexao, QStringLiteral("xelpa_fis.sq_cte_numero_lote"));
    // The version is compared as text, not as a number: only "4.00", with or without surrounding
    // blanks, skips the block, while "4.0" or an empty version writes it. With number 812 and
    // version "3.00" the inner lines are idLote=812 and versao=3.00.
    if (versaoCTeModal.trimmed() != u"4.00") {
        lote.Linha(QStringLiteral("incluirenviCTe"));
        lote.Linha(QStringLiteral("idLote=") + QString::number(numero));
        lote.Linha(QStringLiteral("versao=") + versaoCTeModal);
        lote.Linha(QStringLiteral("salvarenviCTe"));
    }
    return numero;
}

qint64 montarLoteCTe(TextoTX2& lote, db::Connection& conexao, qint64 codigo_empresa) {
    // The company's code is a number of its own, not a record's key.
    db::Query q(nullptr, &conexao);
    q.SQL().SetText(
        QStringLiteral("SELECT VERSAO_CTE_MODAL FROM XELPA_NFE.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA"));
    q.ParamByName(QStringLiteral("EMPRESA")).SetAsInteger(codigo_empresa);
    q.Open();
    // A company without a parameter row passes an empty version, which counts as other than
    // "4.00".
    return montarLoteCTe(lote, conexao,
                         q.IsEmpty() ? QString()
                                     : q.FieldByName(QStringLiteral("VERSAO_CTE_MODAL")).AsString());
}

void salvarTX2CTe(db::Connection& conexao, const TCTe& cte) {
    GuardaArquivoTX2(conexao, ArquivoTX2::CTe, cte.id_cte, cte.CTe);
}

} // namespace edocs::tx2
