#pragma once

#include <data/U_Rotinas.h> // CodigoEmpresa

#include <platform/core/Exception.h>

#include <QString>
#include <optional>

// The user's permission for a company: the plant routine permissao_empresa, over the permitted-companies
// view (KELDA.EMPRESAS_PERMITIDAS), the same rule the company lookup list follows. Every road that takes a
// company (a typed code, the company of a typed label, a row of a grid, a write) asks it here.
namespace PermissaoEmpresa {

// "Usuário sem permissão para a empresa N."
QString Mensagem(CodigoEmpresa empresa);

// Whether the session's user may work with the company.
bool Permitida(CodigoEmpresa empresa);

// Whether the company is one of the plant's that the user may not work with. A code of no company is not
// refused here: what it selects is nothing, as it always was.
bool Recusada(CodigoEmpresa empresa);

// The company of a label (its stock location's), none when the label does not exist.
std::optional<CodigoEmpresa> DaEtiqueta(qint64 idLoteEntrada);

// The company of a block record, none when the record does not exist.
std::optional<CodigoEmpresa> DoRegistro(qint64 idBloqueioLoteEntrada);

// " AND <coluna> IN (permitted companies)": the condition a list or a search takes where company 0
// means every company, so that "every" means every permitted one. `coluna` is a fixed column name.
QString Condicao(const QString& coluna);

} // namespace PermissaoEmpresa

// A write refused because the user may not work with a company it touches; nothing was written. The
// screens show it as a warning, not as a failure.
class EmpresaNaoPermitida : public platform::Exception
{
public:
    explicit EmpresaNaoPermitida(CodigoEmpresa empresa)
        : platform::Exception(PermissaoEmpresa::Mensagem(empresa)), m_empresa(empresa)
    {
    }
    CodigoEmpresa empresa() const { return m_empresa; }

private:
    CodigoEmpresa m_empresa;
};
