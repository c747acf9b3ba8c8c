/*
 * Moves a CT-e row through the steps of a send and talks to the manager about its XML, its discard
 * and its cancellation event. Row writes go through `emUnidade` and `executa`, so each commits
 * alone or raises with its own message prefix. Requests to the manager run outside those units of
 * work, so no transaction opened here waits on a reply. Storing the XML and the test for a missing
 * one belong together: what the first declines to store, the second finds later.
 */
#include "edocs/cte/EnvioCTe.h"

#include "edocs/cte/Escrita.h"
#include "edocs/manager/Rotas.h"
#include "edocs/seguro/RegistroAverbacao.h"
#include "platform/db/Field.h"

namespace edocs::cte {

using escrita::emUnidade;
using escrita::executa;

void setarSituacaoCTeProcessamento(db::Connection& conexao, core::Chave id_cte) {
    // The message ends in a line break because the error's text is appended to it.
    emUnidade(conexao, QStringLiteral("Problemas ao setar a CTe em processamento\r"), [&] {
        executa(conexao,
                QStringLiteral("UPDATE XELPA_FIS.CTE SET SITUACAO = 'P', USUARIO_TRANSMISSAO = "
                               "trim(upper(session_user)) WHERE ID_CTE = :ID_CTE"),
                id_cte);
    });
}

void setarFormaEmissaoCTe(db::Connection& conexao, core::Chave id_cte, int forma_emissao,
                          const QString& justificativa) {
    // Only FS-DA keeps when and why the contingency began.
    emUnidade(conexao, QStringLiteral("Problemas ao setar a forma de Emissão do CTe! "), [&] {
        // The CASE expressions have no ELSE, so mode 7, for example, sets both contingency columns
        // to Null, even if a justification was passed.
        executa(
            conexao,
            QStringLiteral(
                "UPDATE XELPA_FIS.CTE SET FORMA_EMISSAO = :FORMA, "
                "CONTINGENCIA_DATA = CASE WHEN :FORMA = 5 THEN localtimestamp(0) END, "
                "CONTINGENCIA_JUSTIFICATIVA = CASE WHEN :FORMA = 5 THEN CAST(:JUSTIFICATIVA AS varchar) END "
                "WHERE ID_CTE = :ID_CTE"),
            id_cte, [&](db::Query& q) {
                q.ParamByName(QStringLiteral("FORMA")).SetAsInteger(forma_emissao);
                q.ParamByName(QStringLiteral("JUSTIFICATIVA")).SetAsString(justificativa);
            });
    });
}

// The row comes from `id_documento` and the request from `chaveAcesso`, so both in the reply must
// belong to the same CT-e.
XmlSalvo salvarXMLCTe(db::Connection& conexao, const GerenciadorDocumentos& manager,
                      const TRetornoManager& retorno) {
    XmlSalvo feito;
    QString xml = retorno.xmlDestinatario;
    if (xml.trimmed().isEmpty()) {
        try {
            xml = manager.Envia(Documento::CTe, Operacao::Xml,
                                {{QStringLiteral("ChaveNota"), retorno.chaveAcesso}});
        } catch (const core::EAbort&) {
            // An abort goes on to the caller instead of becoming an error text in the result.
            throw;
        } catch (const core::Exception& erro) {
            feito.erro = erro.Message();
            return feito;
        }
        // An error reply is not the XML: the column keeps what it had (the system stored two
        // blanks, which nothing told apart from a stored XML), so a resolve fetches it again.
        if (validaExceptionSemRetornarExcecao(xml) || xml.trimmed().isEmpty()) {
            // A blank reply has no text to show, so it gets a message of its own; otherwise the
            // manager's error is handed back.
            feito.erro = xml.trimmed().isEmpty() ? QStringLiteral("O Manager eDoc não devolveu o XML do CTe.")
                                                 : xml.trimmed();
            return feito;
        }
    }
    emUnidade(conexao, QStringLiteral("Problemas ao setar o XML no CTe!\r"), [&] {
        executa(conexao, QStringLiteral("UPDATE XELPA_FIS.CTE SET ARQUIVO_CTE = :XML WHERE ID_CTE = :ID_CTE"),
                retorno.id_documento,
                [&](db::Query& q) { q.ParamByName(QStringLiteral("XML")).SetAsString(xml); });
    });
    // Reached only after the commit, since a database failure leaves `emUnidade` by raising.
    feito.salvo = true;
    return feito;
}

bool autorizadaSemXml(db::Connection& conexao, core::Chave id_cte) {
    db::Query q(nullptr, &conexao);
    // Null, empty and blank-only columns all count as missing, which also covers rows holding the
    // two blanks stored in the past.
    q.SQL().SetText(QStringLiteral("SELECT 1 FROM XELPA_FIS.CTE WHERE ID_CTE = :ID_CTE AND SITUACAO = 'A' "
                                   "AND COALESCE(TRIM(ARQUIVO_CTE), '') = ''"));
    q.ParamByName(QStringLiteral("ID_CTE")).SetAsChave(id_cte);
    q.Open();
    return !q.IsEmpty();
}

void descartarCTe(const GerenciadorDocumentos& manager, const QString& chave) {
    // Declared outside the try so that the handler can still read the reply when `validaException`
    // raises on it.
    QString resposta;
    try {
        resposta = manager.Envia(Documento::CTe, Operacao::Descarta, {{QStringLiteral("chaveNota"), chave}});
        manager.validaException(resposta);
    } catch (const core::EAbort&) {
        throw;
    } catch (const core::Exception& erro) {
        // The manager does not hold it: nothing to discard.
        if (resposta.contains(QStringLiteral("não foi encontrad")) ||
            erro.Message().contains(QStringLiteral("não foi encontrad")))
            return;
        // The marker tested above stops before the word's ending, so it matches both "encontrado"
        // and "encontrada".
        throw core::Exception(QStringLiteral("Problemas ao descartar CTe do Manager e-Doc!") +
                              erro.Message());
    }
}

QString xmlCancelamentoCTe(const GerenciadorDocumentos& manager, const QString& chave) {
    const QString resposta = manager.Envia(Documento::CTe, Operacao::Consulta,
                                           {{QStringLiteral("limite"), QStringLiteral("1")},
                                            {QStringLiteral("Campos"), QStringLiteral("xmlctecancelamento")},
                                            {QStringLiteral("Visao"), Visao(Documento::CTe)},
                                            {QStringLiteral("Filtro"), QStringLiteral("chave=") + chave}});
    // Must come before the search for the event: an error reply has no closing tag either and
    // would pass for "no cancellation yet".
    manager.validaException(resposta);
    // A reply without the event (the manager has none yet) is no cancellation XML.
    if (!resposta.contains(QLatin1String("</procEventoCTe>")))
        return {};
    return seguro::extrairXmlEventoCTe(resposta);
}

QString descricaoSituacaoCTe(db::Connection& conexao, const QString& situacao) {
    db::Query q(nullptr, &conexao);
    // A SELECT without FROM gives one row, so the field is read below without an emptiness check.
    q.SQL().SetText(QStringLiteral("SELECT SUBSTR(xelpa_fis_pkg_cte.descricao_situacao(CAST(:SITUACAO AS "
                                   "varchar)), 1, 100)"));
    q.ParamByName(QStringLiteral("SITUACAO")).SetAsString(situacao);
    q.Open();
    return q.Fields(0).AsString();
}

} // namespace edocs::cte
