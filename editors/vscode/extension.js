// The extension: the language server and the debug adapter are the
// run-time itself, started as `tamakazu --lsp` and `tamakazu --dap`.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');

let client;

function runtimePath() {
  return vscode.workspace.getConfiguration('tamakazu').get('path') || 'tamakazu';
}

function activate(context) {
  const command = runtimePath();
  client = new LanguageClient(
    'tamakazu',
    'たまかず',
    { command, args: ['--lsp'] },
    { documentSelector: [{ language: 'tamakazu' }] }
  );
  client.start();
  context.subscriptions.push({ dispose: () => client && client.stop() });

  context.subscriptions.push(
    vscode.debug.registerDebugAdapterDescriptorFactory('tamakazu', {
      createDebugAdapterDescriptor() {
        return new vscode.DebugAdapterExecutable(runtimePath(), ['--dap']);
      }
    })
  );
  context.subscriptions.push(
    vscode.debug.registerDebugConfigurationProvider('tamakazu', {
      // F5 on a program with no launch.json runs the program in the editor
      resolveDebugConfiguration(folder, config) {
        if (!config.type && !config.request && !config.name) {
          const editor = vscode.window.activeTextEditor;
          if (editor && editor.document.languageId === 'tamakazu') {
            config.type = 'tamakazu';
            config.name = 'たまかずのプログラムを実行';
            config.request = 'launch';
            config.program = '${file}';
          }
        }
        if (!config.program) {
          return vscode.window.showInformationMessage('実行するプログラムがありません。').then(() => undefined);
        }
        return config;
      }
    })
  );
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
