<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_Hans" sourcelanguage="zh_CN">
<context>
    <name>kavelo</name>
    <message>
        <source>设置文件写入失败: %1</source>
        <translation>设置文件写入失败: %1</translation>
    </message>
    <message>
        <source>窗口状态保存失败: %1</source>
        <translation>窗口状态保存失败: %1</translation>
    </message>
    <message>
        <source>没有可保存的动画</source>
        <translation>没有可保存的动画</translation>
    </message>
    <message>
        <source>正在保存动画...</source>
        <translation>正在保存动画...</translation>
    </message>
    <message>
        <source>没有可保存的图片</source>
        <translation>没有可保存的图片</translation>
    </message>
    <message>
        <source>正在保存图片...</source>
        <translation>正在保存图片...</translation>
    </message>
    <message>
        <source>命运的开启者</source>
        <translation>命运的开启者</translation>
    </message>
    <message>
        <source>龙之沙时计</source>
        <translation>龙之沙时计</translation>
    </message>
    <message>
        <source>乐园之卵(精灵)</source>
        <translation>乐园之卵(精灵)</translation>
    </message>
    <message>
        <source>乐园之卵</source>
        <translation>乐园之卵</translation>
    </message>
    <message>
        <source>站立</source>
        <translation>站立</translation>
    </message>
    <message>
        <source>走路</source>
        <translation>走路</translation>
    </message>
    <message>
        <source>跑步准备</source>
        <translation>跑步准备</translation>
    </message>
    <message>
        <source>跑步</source>
        <translation>跑步</translation>
    </message>
    <message>
        <source>跑步结束</source>
        <translation>跑步结束</translation>
    </message>
    <message>
        <source>攻击</source>
        <translation>攻击</translation>
    </message>
    <message>
        <source>魔法</source>
        <translation>魔法</translation>
    </message>
    <message>
        <source>投掷</source>
        <translation>投掷</translation>
    </message>
    <message>
        <source>受伤</source>
        <translation>受伤</translation>
    </message>
    <message>
        <source>防御</source>
        <translation>防御</translation>
    </message>
    <message>
        <source>倒下</source>
        <translation>倒下</translation>
    </message>
    <message>
        <source>坐下</source>
        <translation>坐下</translation>
    </message>
    <message>
        <source>招手</source>
        <translation>招手</translation>
    </message>
    <message>
        <source>高兴</source>
        <translation>高兴</translation>
    </message>
    <message>
        <source>生气</source>
        <translation>生气</translation>
    </message>
    <message>
        <source>悲伤</source>
        <translation>悲伤</translation>
    </message>
    <message>
        <source>点头</source>
        <translation>点头</translation>
    </message>
    <message>
        <source>拳</source>
        <translation>拳</translation>
    </message>
    <message>
        <source>剪</source>
        <translation>剪</translation>
    </message>
    <message>
        <source>包</source>
        <translation>包</translation>
    </message>
    <message>
        <source>钓鱼</source>
        <translation>钓鱼</translation>
    </message>
    <message>
        <source>%1毫秒</source>
        <translation>%1毫秒</translation>
    </message>
    <message>
        <source>全局</source>
        <translation>全局</translation>
    </message>
    <message>
        <source>隐藏</source>
        <translation>隐藏</translation>
    </message>
    <message>
        <source>读取编号[%1]时错误: %2</source>
        <translation>读取编号[%1]时错误: %2</translation>
    </message>
    <message>
        <source>东%1 南%2</source>
        <translation>东%1 南%2</translation>
    </message>
    <message>
        <source>可穿越</source>
        <translation>可穿越</translation>
    </message>
    <message>
        <source>不可穿越</source>
        <translation>不可穿越</translation>
    </message>
    <message>
        <source>局部</source>
        <translation>局部</translation>
    </message>
    <message>
        <source>请输入一个整数。</source>
        <translation>请输入一个整数。</translation>
    </message>
    <message>
        <source>请输入一个介于 %1 和 %2 之间的整数。</source>
        <translation>请输入一个介于 %1 和 %2 之间的整数。</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>缩放 %1%</source>
        <translation>缩放 %1%</translation>
    </message>
    <message>
        <source>适合</source>
        <translation>适合</translation>
    </message>
    <message>
        <source>索引 %1</source>
        <translation>索引 %1</translation>
    </message>
    <message>
        <source>复制图片</source>
        <translation>复制图片</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>原始大小</translation>
    </message>
    <message>
        <source>适合窗口</source>
        <translation>适合窗口</translation>
    </message>
    <message>
        <source>显示轮廓</source>
        <translation>显示轮廓</translation>
    </message>
    <message>
        <source>棋盘格背景</source>
        <translation>棋盘格背景</translation>
    </message>
    <message>
        <source>白色背景</source>
        <translation>白色背景</translation>
    </message>
    <message>
        <source>黑色背景</source>
        <translation>黑色背景</translation>
    </message>
    <message>
        <source>For %1版本</source>
        <translation>For %1版本</translation>
    </message>
    <message>
        <source>關於 Kavelo</source>
        <translation>关于 Kavelo</translation>
    </message>
    <message>
        <source>Kavelo 开发组 · Qt 6 版</source>
        <translation>Kavelo 开发组 · Qt 6 版</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>設置</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>游戲目錄</source>
        <translation>游戏目录</translation>
    </message>
    <message>
        <source>選取</source>
        <translation>选取</translation>
    </message>
    <message>
        <source>全局調色板</source>
        <translation>全局调色板</translation>
    </message>
    <message>
        <source>應用</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>提示信息</source>
        <translation>提示信息</translation>
    </message>
    <message>
        <source>圖片</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>物理編號</source>
        <translation>物理编号</translation>
    </message>
    <message>
        <source>背景透明</source>
        <translation>背景透明</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>圖片總數</source>
        <translation>图片总数</translation>
    </message>
    <message>
        <source>圖片編號</source>
        <translation>图片编号</translation>
    </message>
    <message>
        <source>圖片寬度</source>
        <translation>图片宽度</translation>
    </message>
    <message>
        <source>圖片高度</source>
        <translation>图片高度</translation>
    </message>
    <message>
        <source>佔地面積</source>
        <translation>占地面积</translation>
    </message>
    <message>
        <source>X偏移</source>
        <translation>X偏移</translation>
    </message>
    <message>
        <source>Y偏移</source>
        <translation>Y偏移</translation>
    </message>
    <message>
        <source>地圖編號</source>
        <translation>地图编号</translation>
    </message>
    <message>
        <source>地圖屬性</source>
        <translation>地图属性</translation>
    </message>
    <message>
        <source>調色板</source>
        <translation>调色板</translation>
    </message>
    <message>
        <source>樂園之卵以后的角色顏色在動畫模式才能正常顯示</source>
        <translation>乐园之卵以后的角色颜色在动画模式才能正常显示</translation>
    </message>
    <message>
        <source>動畫</source>
        <translation>动画</translation>
    </message>
    <message>
        <source>動作選擇</source>
        <translation>动作选择</translation>
    </message>
    <message>
        <source>方向轉換</source>
        <translation>方向转换</translation>
    </message>
    <message>
        <source>動作名</source>
        <translation>动作名</translation>
    </message>
    <message>
        <source>週期</source>
        <translation>周期</translation>
    </message>
    <message>
        <source>總幀數</source>
        <translation>总帧数</translation>
    </message>
    <message>
        <source>實際幀數</source>
        <translation>实际帧数</translation>
    </message>
    <message>
        <source>保存到...</source>
        <translation>保存到...</translation>
    </message>
    <message>
        <source>文件名前綴</source>
        <translation>文件名前缀</translation>
    </message>
    <message>
        <source>(后面会自动加上数字)</source>
        <translation>(后面会自动加上数字)</translation>
    </message>
    <message>
        <source>從當前位置開始保存</source>
        <translation>从当前位置开始保存</translation>
    </message>
    <message>
        <source>幅圖片/動畫</source>
        <comment>pictures</comment>
        <translation>幅图片/动画</translation>
    </message>
    <message>
        <source>幅圖片/動畫</source>
        <comment>animations</comment>
        <translation>幅图片/动画</translation>
    </message>
    <message>
        <source>保存為GIF</source>
        <translation>保存为GIF</translation>
    </message>
    <message>
        <source>或保存為</source>
        <translation>或保存为</translation>
    </message>
    <message>
        <source>关于 Kavelo(&amp;A)...</source>
        <translation>关于 Kavelo(&amp;A)...</translation>
    </message>
    <message>
        <source>(無)</source>
        <translation>(无)</translation>
    </message>
    <message>
        <source>PNG (每段一幅)</source>
        <translation>PNG (每段一幅)</translation>
    </message>
    <message>
        <source>精靈表 PNG+JSON</source>
        <translation>精灵表 PNG+JSON</translation>
    </message>
    <message>
        <source>搜索编号或动作名</source>
        <translation>搜索编号或动作名</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>保存选中的 %1 幅图片</source>
        <translation>保存选中的 %1 幅图片</translation>
    </message>
    <message>
        <source>例如 mapNumber=12000 或 width&gt;=64 and height&lt;32</source>
        <translation>例如 mapNumber=12000 或 width&gt;=64 and height&lt;32</translation>
    </message>
    <message>
        <source>没有选中的图片</source>
        <translation>没有选中的图片</translation>
    </message>
    <message>
        <source>（无动作）</source>
        <translation>（无动作）</translation>
    </message>
    <message>
        <source>（无法读取）</source>
        <translation>（无法读取）</translation>
    </message>
    <message>
        <source>↑ 北</source>
        <translation>↑ 北</translation>
    </message>
    <message>
        <source>↗ 东北</source>
        <translation>↗ 东北</translation>
    </message>
    <message>
        <source>→ 东</source>
        <translation>→ 东</translation>
    </message>
    <message>
        <source>↘ 东南</source>
        <translation>↘ 东南</translation>
    </message>
    <message>
        <source>↓ 南</source>
        <translation>↓ 南</translation>
    </message>
    <message>
        <source>↙ 西南</source>
        <translation>↙ 西南</translation>
    </message>
    <message>
        <source>← 西</source>
        <translation>← 西</translation>
    </message>
    <message>
        <source>↖ 西北</source>
        <translation>↖ 西北</translation>
    </message>
    <message>
        <source>这个版本的动画文件没有打开</source>
        <translation>这个版本的动画文件没有打开</translation>
    </message>
    <message>
        <source>动画 %1 没有方向 %2 的动作 %3（%4）</source>
        <translation>动画 %1 没有方向 %2 的动作 %3（%4）</translation>
    </message>
    <message>
        <source>这个序列没有帧</source>
        <translation>这个序列没有帧</translation>
    </message>
    <message>
        <source>帧 %1/%2 · 图 %3/%4 · %5/%6毫秒 · %7</source>
        <translation>帧 %1/%2 · 图 %3/%4 · %5/%6毫秒 · %7</translation>
    </message>
    <message>
        <source> · 已暂停</source>
        <translation> · 已暂停</translation>
    </message>
    <message>
        <source>第 %1 列：%2</source>
        <translation>第 %1 列：%2</translation>
    </message>
    <message>
        <source>已选 %1 幅</source>
        <translation>已选 %1 幅</translation>
    </message>
    <message>
        <source>最近目录</source>
        <translation>最近目录</translation>
    </message>
    <message>
        <source>筛选</source>
        <translation>筛选</translation>
    </message>
    <message>
        <source>图片</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>已取消: 已向%2写入%1个文件</source>
        <translation>已取消: 已向%2写入%1个文件</translation>
    </message>
    <message>
        <source>已向%2写入%1个文件</source>
        <translation>已向%2写入%1个文件</translation>
    </message>
    <message>
        <source>；%1幅图片的数据超出数据文件的末尾，缺少的部分按0写入</source>
        <translation>；%1幅图片的数据超出数据文件的末尾，缺少的部分按0写入</translation>
    </message>
    <message>
        <source>已向%2写入%1个文件</source>
        <comment>one file</comment>
        <translation>已向%2写入%1个文件</translation>
    </message>
    <message>
        <source>已取消: 已向%2写入%1个文件</source>
        <comment>one file</comment>
        <translation>已取消: 已向%2写入%1个文件</translation>
    </message>
    <message>
        <source>打开文件夹</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>瀏覽</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>数据超出文件末尾（偏移 %1，长度 %2）</source>
        <translation>数据超出文件末尾（偏移 %1，长度 %2）</translation>
    </message>
    <message>
        <source>；显示的是全部图片</source>
        <translation>；显示的是全部图片</translation>
    </message>
    <message>
        <source>；显示的是上一个有效筛选“%1”的结果</source>
        <translation>；显示的是上一个有效筛选“%1”的结果</translation>
    </message>
    <message>
        <source>请选择游戏的安装目录（含有 BIN 的目录）</source>
        <translation>请选择游戏的安装目录（含有 BIN 的目录）</translation>
    </message>
    <message>
        <source>目录 %1 不存在：%2</source>
        <translation>目录 %1 不存在：%2</translation>
    </message>
    <message>
        <source>%1 中没有 BIN 目录：%2</source>
        <translation>%1 中没有 BIN 目录：%2</translation>
    </message>
    <message>
        <source>%1（因此未打开 %2）</source>
        <translation>%1（因此未打开 %2）</translation>
    </message>
    <message>
        <source>%1（没有可打开的版本）</source>
        <translation>%1（没有可打开的版本）</translation>
    </message>
    <message>
        <source>配色</source>
        <translation>配色</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>跟随系统</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>浅色</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>深色</translation>
    </message>
    <message>
        <source>正在写入图片…</source>
        <translation>正在写入图片…</translation>
    </message>
    <message>
        <source>另一项保存正在进行, 请等它结束后再导入。</source>
        <translation>另一项保存正在进行, 请等它结束后再导入。</translation>
    </message>
    <message>
        <source>导入文件夹…</source>
        <translation>导入文件夹…</translation>
    </message>
    <message>
        <source>把编辑过的 PNG 或 BMP 图片(文件名与保存时相同)导入回当前版本</source>
        <translation>把编辑过的 PNG 或 BMP 图片(文件名与保存时相同)导入回当前版本</translation>
    </message>
    <message>
        <source>正在检查图片...</source>
        <translation>正在检查图片...</translation>
    </message>
    <message>
        <source>%1: x %2, y %3 处的颜色 %4 不在图片的调色板中。</source>
        <translation>%1: x %2, y %3 处的颜色 %4 不在图片的调色板中。</translation>
    </message>
    <message>
        <source>换成最接近的颜色</source>
        <translation>换成最接近的颜色</translation>
    </message>
    <message>
        <source>这 %1 幅图片与安装中的相同, 没有要导入的。</source>
        <translation>这 %1 幅图片与安装中的相同, 没有要导入的。</translation>
    </message>
    <message>
        <source>将把 %1 幅图片导入%2(另有 %3 幅未改变)。</source>
        <translation>将把 %1 幅图片导入%2(另有 %3 幅未改变)。</translation>
    </message>
    <message>
        <source>%1 个像素换成了调色板中最接近的颜色。</source>
        <translation>%1 个像素换成了调色板中最接近的颜色。</translation>
    </message>
    <message>
        <source>写入之前, 原来的索引会备份到游戏文件夹的 kavelo-backup 中; 用 kavelo-cli restore 可以恢复。</source>
        <translation>写入之前, 原来的索引会备份到游戏文件夹的 kavelo-backup 中; 用 kavelo-cli restore 可以恢复。</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>导入</translation>
    </message>
    <message>
        <source>已导入 %1 幅图片; 备份: %2</source>
        <translation>已导入 %1 幅图片; 备份: %2</translation>
    </message>
    <message>
        <source>替换图片…</source>
        <translation>替换图片…</translation>
    </message>
    <message>
        <source>已替换图片 %1; 备份: %2</source>
        <translation>已替换图片 %1; 备份: %2</translation>
    </message>
    <message>
        <source>导入图片</source>
        <translation>导入图片</translation>
    </message>
    <message>
        <source>图片 (*.png *.bmp *.PNG *.BMP)</source>
        <translation>图片 (*.png *.bmp *.PNG *.BMP)</translation>
    </message>
    <message>
        <source>替换图片</source>
        <translation>替换图片</translation>
    </message>
    <message>
        <source>图片 %1 ← %2</source>
        <translation>图片 %1 ← %2</translation>
    </message>
    <message>
        <source>把调色板中没有的颜色换成最接近的颜色</source>
        <translation>把调色板中没有的颜色换成最接近的颜色</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>现在</source>
        <translation>现在</translation>
    </message>
    <message>
        <source>替换为</source>
        <translation>替换为</translation>
    </message>
    <message>
        <source>x %1, y %2 处的颜色 %3 不在图片的调色板中。</source>
        <translation>x %1, y %2 处的颜色 %3 不在图片的调色板中。</translation>
    </message>
    <message>
        <source>大小: %1 → %2</source>
        <translation>大小: %1 → %2</translation>
    </message>
    <message>
        <source>文件与现在的图片相同, 不用替换。</source>
        <translation>文件与现在的图片相同, 不用替换。</translation>
    </message>
    <message>
        <source>文件的颜色都在图片的调色板中。</source>
        <translation>文件的颜色都在图片的调色板中。</translation>
    </message>
    <message>
        <source>正在与 %1 对比…</source>
        <translation>正在与 %1 对比…</translation>
    </message>
    <message>
        <source>对比快照 %1：新增 %2，像素 %3，调色板 %4，字段 %5，损坏 %6，删除 %7</source>
        <translation>对比快照 %1：新增 %2，像素 %3，调色板 %4，字段 %5，损坏 %6，删除 %7</translation>
    </message>
    <message>
        <source>对比文件夹 %1：新增 %2，像素 %3，调色板 %4，字段 %5，损坏 %6，删除 %7</source>
        <translation>对比文件夹 %1：新增 %2，像素 %3，调色板 %4，字段 %5，损坏 %6，删除 %7</translation>
    </message>
    <message>
        <source>无法与 %1 对比：%2</source>
        <translation>无法与 %1 对比：%2</translation>
    </message>
    <message>
        <source>旧版本（%1 个像素不同，按 B 看新版本）</source>
        <translation>旧版本（%1 个像素不同，按 B 看新版本）</translation>
    </message>
    <message>
        <source>新版本（%1 个像素不同，按 B 看旧版本）</source>
        <translation>新版本（%1 个像素不同，按 B 看旧版本）</translation>
    </message>
    <message>
        <source>与快照对比：已改变，但快照不含图片，无法显示旧版本（用 snapshot --pictures 制作的快照才含图片）</source>
        <translation>与快照对比：已改变，但快照不含图片，无法显示旧版本（用 snapshot --pictures 制作的快照才含图片）</translation>
    </message>
    <message>
        <source>与对比的一方外观相同，只有字段不同</source>
        <translation>与对比的一方外观相同，只有字段不同</translation>
    </message>
    <message>
        <source>新增：对比的一方没有这一幅</source>
        <translation>新增：对比的一方没有这一幅</translation>
    </message>
    <message>
        <source>两个版本中有一个无法读取，无法对照</source>
        <translation>两个版本中有一个无法读取，无法对照</translation>
    </message>
    <message>
        <source>新</source>
        <translation>新</translation>
    </message>
    <message>
        <source>画</source>
        <translation>画</translation>
    </message>
    <message>
        <source>色</source>
        <translation>色</translation>
    </message>
    <message>
        <source>项</source>
        <translation>项</translation>
    </message>
    <message>
        <source>坏</source>
        <translation>坏</translation>
    </message>
    <message>
        <source>对比…</source>
        <translation>对比…</translation>
    </message>
    <message>
        <source>与另一个游戏文件夹或快照对比，标出新增和改变的图片</source>
        <translation>与另一个游戏文件夹或快照对比，标出新增和改变的图片</translation>
    </message>
    <message>
        <source>与游戏文件夹对比…</source>
        <translation>与游戏文件夹对比…</translation>
    </message>
    <message>
        <source>与快照文件对比…</source>
        <translation>与快照文件对比…</translation>
    </message>
    <message>
        <source>结束对比</source>
        <translation>结束对比</translation>
    </message>
    <message>
        <source>右边以最接近的颜色显示</source>
        <translation>右边以最接近的颜色显示</translation>
    </message>
    <message>
        <source>对比：新增</source>
        <translation>对比：新增</translation>
    </message>
    <message>
        <source>对比：像素改变</source>
        <translation>对比：像素改变</translation>
    </message>
    <message>
        <source>对比：只有调色板改变</source>
        <translation>对比：只有调色板改变</translation>
    </message>
    <message>
        <source>对比：只有字段改变</source>
        <translation>对比：只有字段改变</translation>
    </message>
    <message>
        <source>对比：无法读取（%1）</source>
        <translation>对比：无法读取（%1）</translation>
    </message>
    <message>
        <source>对比的一方的图片 %1 与它相同</source>
        <translation>对比的一方的图片 %1 与它相同</translation>
    </message>
</context>
</TS>
